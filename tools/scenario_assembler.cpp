/*
 * Builds scenario bytecode by appending raw bytes to code_ while labels and jump targets are kept
 * aside as offsets into it. Each target leaves a zero placeholder and a fixup, and Code fills the
 * placeholders on a copy once all labels are known. File then puts the header in front and the end
 * byte behind.
 */
#include "tools/scenario_assembler.h"

#include <algorithm>

namespace tools {
namespace {

constexpr std::size_t kHeaderSize = 0x63;

}  // namespace

Script& Script::byte(std::uint8_t b) {
  code_.push_back(b);
  return *this;
}

Script& Script::bytes(job::ByteView raw) {
  code_.insert(code_.end(), raw.begin(), raw.end());
  return *this;
}

Script& Script::num(std::uint32_t v) {
  // Length 1 holds 4 bits and each further byte adds 8, so 300 (0x12C) takes two bytes: 0x2C, then
  // 0x12.
  int length = 1;
  while (length < 5 && (static_cast<std::uint64_t>(v) >> (4 + 8 * (length - 1))) != 0) ++length;
  return value(v, length);
}

Script& Script::value(std::uint32_t v, int length, bool flag_bit) {
  // The length has only bits 4 to 6 of the first byte, hence the limit of 7.
  length = std::clamp(length, 1, 7);
  code_.push_back(static_cast<std::uint8_t>((flag_bit ? 0x80 : 0) | (length << 4) | (v & 0x0F)));
  for (int i = 1; i < length; ++i) {
    // From the sixth byte on the shift would be 36 or more, undefined for a 32-bit value, so those
    // bytes are written as 0.
    const unsigned shift = (4u + 8u * static_cast<unsigned>(i - 1));
    code_.push_back(shift < 32 ? static_cast<std::uint8_t>(v >> shift) : 0);
  }
  return *this;
}

Script& Script::var(std::uint32_t number) {
  code_.push_back(0x40);
  return num(number);
}

Script& Script::str(std::string_view bytes) {
  code_.insert(code_.end(), bytes.begin(), bytes.end());
  code_.push_back(0x00);
  return *this;
}

Script& Script::target(const std::string& label) {
  // The position must be taken before the placeholder is appended, as Code overwrites the four
  // bytes starting there.
  fixups_.emplace_back(code_.size(), label);
  return target_offset(0);
}

Script& Script::target_offset(std::uint32_t code_offset) {
  for (int i = 0; i < 4; ++i) code_.push_back(static_cast<std::uint8_t>(code_offset >> (8 * i)));
  return *this;
}

Script& Script::label(const std::string& name) {
  labels_[name] = static_cast<std::uint32_t>(code_.size());
  return *this;
}

job::Bytes Script::Code() const {
  job::Bytes code = code_;
  for (const auto& [at, name] : fixups_) {
    const auto found = labels_.find(name);
    // Offsets count from the start of the code, so label offset 0 is file byte 0x63.
    const std::uint32_t offset = found == labels_.end() ? 0 : found->second;
    for (int i = 0; i < 4; ++i) code[at + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  }
  return code;
}

job::Bytes Script::File() const {
  // The header is never read; a recognisable text makes a hex dump readable.
  job::Bytes file(kHeaderSize, 0);
  constexpr std::string_view kMark = "tidemark sample scenario";
  std::copy(kMark.begin(), kMark.end(), file.begin());
  const job::Bytes code = Code();
  file.insert(file.end(), code.begin(), code.end());
  file.push_back(0x00);
  return file;
}

}  // namespace tools
