#include "app/about_box.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/program.h"
#include "app/resource.h"

namespace app {

void SetVersionText(HWND dialog, int control) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */);
  if (!resource) return;
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  const DWORD size = SizeofResource(nullptr, resource);
  const auto* bytes = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return;
  // The fixed file information sits on a 32-bit boundary after the block's
  // header and key; its signature marks it.
  for (DWORD offset = 0; offset + sizeof(VS_FIXEDFILEINFO) <= size; offset += 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes + offset, sizeof word);
    if (word != 0xFEEF04BDu) continue;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, bytes + offset, sizeof info);
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"Version.%d.%02d",
                  static_cast<int>(HIWORD(info.dwFileVersionMS)), static_cast<int>(LOWORD(info.dwFileVersionMS)));
    SetDlgItemTextW(dialog, control, text);
    return;
  }
}

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SetVersionText(dialog, IDC_VERSION);
      const ProcessorFeatures& processor = TheProgram().processor;
      CheckDlgButton(dialog, IDC_MMX, processor.mmx ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_3DNOW, processor.amd_3dnow ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_SSE, processor.sse ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      // The whole parameter: a click on a check box (its own number with a
      // notification code) is not a way out.
      if (wparam == IDOK || wparam == IDCANCEL) {
        EndDialog(dialog, static_cast<INT_PTR>(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace app
