// 32-bit Windows keeps the stack aligned to 4 bytes only. The picture
// kernels must still run when called on such a stack: their vector
// registers are spilled to frames that each function aligns itself.
// These tests call the whole picture path (scale, convert, pack with every
// search) with the stack 4, 8 and 12 bytes off the 16 GCC would assume,
// and compare the record with one made on an aligned stack.
#include <gtest/gtest.h>

#include <cstdint>

#include "image/image_preparation.h"
#include "image/pdt_decoder.h"
#include "image/record_packer.h"
#include "tools/pdt_encoder.h"
#include "tools/synthetic_picture.h"

#if defined(__i386__) && defined(__GNUC__)

// Calls fn(arg) with the stack pointer `offset` bytes past a multiple of 16
// at the call instruction.
extern "C" void CallWithStackOffset(void (*fn)(void*), void* arg, int offset);
asm(R"(
  .text
  .globl _CallWithStackOffset
_CallWithStackOffset:
  pushl %ebp
  movl %esp, %ebp
  movl 8(%ebp), %eax
  movl 12(%ebp), %ecx
  movl 16(%ebp), %edx
  andl $-16, %esp
  subl $64, %esp
  addl %edx, %esp
  movl %ecx, (%esp)
  call *%eax
  movl %ebp, %esp
  popl %ebp
  ret
)");

namespace {

struct PictureRun {
  int format = 0;
  image::detail::MatchSearch search = image::detail::MatchSearch::kChain;
  job::Bytes file;
  job::Bytes record;
};

void ConvertAndPack(void* arg) {
  auto& run = *static_cast<PictureRun*>(arg);
  image::PdtImage work = image::MakePdtImage();
  if (image::DecodePdt(run.file, work) != image::PdtStatus::kOk) return;
  image::PrepareImage(work, run.format);
  image::PackParams params;
  params.source = work.pixels;
  params.width = work.width;
  params.height = work.height;
  params.kind = static_cast<std::uint8_t>(run.format + 2);
  image::detail::PackWindowMatchWith(params, run.record, run.search);
}

TEST(MisalignedStack, EveryKernelGivesTheSameRecordOnAFourByteAlignedStack) {
  using image::detail::MatchSearch;
  const job::Bytes file = tools::EncodePdt(tools::MakeScenePicture(640, 480, true, 31));
  for (int format : {0x00, 0x10, 0x80, 0x90}) {
    for (MatchSearch search :
         {MatchSearch::kChain, MatchSearch::kScanSse2, MatchSearch::kScanAvx2, MatchSearch::kScanAvx512}) {
      if (!image::detail::Available(search)) continue;
      PictureRun aligned{format, search, file, {}};
      CallWithStackOffset(ConvertAndPack, &aligned, 0);
      ASSERT_FALSE(aligned.record.empty());
      for (int offset : {4, 8, 12}) {
        PictureRun shifted{format, search, file, {}};
        CallWithStackOffset(ConvertAndPack, &shifted, offset);
        EXPECT_EQ(shifted.record, aligned.record)
            << "format " << format << ", search " << static_cast<int>(search) << ", stack offset " << offset;
      }
    }
  }
}

}  // namespace

#endif
