#include "app/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "app/about_box.h"
#include "app/main_dialog.h"
#include "app/program.h"
#include "app/resource.h"

namespace app {
namespace {

constexpr wchar_t kWindowClass[] = L"PalmSorelClass";
constexpr wchar_t kWindowTitle[] = L"PalmSorel converter";

std::wstring ModulePath() {
  // Grows the buffer until the whole path fits (a long-path system can
  // exceed MAX_PATH); the loop ends at the longest path Windows allows.
  std::wstring path(MAX_PATH, L'\0');
  while (path.size() <= 32768) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
  return {};
}

void OpenHomePage(HWND window) {
  wchar_t address[512] = {};
  if (LoadStringW(TheProgram().instance, IDS_HOME_PAGE, address, sizeof address / sizeof address[0]) <= 0) return;
  // Shown normally: a browser started hidden would open the page where
  // nobody can see it.
  ShellExecuteW(window, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Program& program = TheProgram();
  switch (message) {
    case WM_DESTROY:
      if (program.main_dialog) {
        DestroyWindow(program.main_dialog);
        program.main_dialog = nullptr;
      }
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDM_ABOUT:
          DialogBoxParamW(program.instance, MAKEINTRESOURCEW(IDD_ABOUT), window, AboutBoxProc, 0);
          break;
        case IDM_EXIT:
          DestroyWindow(window);
          break;
        case IDM_HOME_PAGE:
          OpenHomePage(window);
          break;
        default:
          break;
      }
      return 0;
    case WM_DROPFILES:
      // The window accepts drops but uses none; the drop is released.
      DragFinish(reinterpret_cast<HDROP>(wparam));
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void RunStartUpRoutine() {
  Program& program = TheProgram();
  program.program_path = ModulePath();
  program.processor = QueryProcessorFeatures();
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  // The folder picker needs a single-threaded apartment on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

// Makes the client area exactly the dialog's size. The frame sizes come
// from the window's own style, so the fit holds with any frame the system
// draws; a second pass catches a menu bar that wrapped onto two lines.
void FitWindowAroundDialog(HWND window, HWND dialog) {
  RECT dialog_rect;
  GetWindowRect(dialog, &dialog_rect);
  const int width = dialog_rect.right - dialog_rect.left;
  const int height = dialog_rect.bottom - dialog_rect.top;
  RECT frame = {0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  int outer_width = frame.right - frame.left;
  int outer_height = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, 0, 0, outer_width, outer_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(window, &client);
  outer_width += width - client.right;
  outer_height += height - client.bottom;
  SetWindowPos(window, nullptr, 0, 0, outer_width, outer_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveWindow(dialog, 0, 0, width, height, TRUE);
}

}  // namespace

bool CreateMainWindow(HINSTANCE instance) {
  Program& program = TheProgram();
  program.main_window = nullptr;
  program.main_dialog = nullptr;

  WNDCLASSW window_class = {};
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = MainWindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TIDEMARK));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);

  program.arrow_cursor = LoadCursorW(nullptr, IDC_ARROW);
  program.wait_cursor = LoadCursorW(nullptr, IDC_WAIT);
  const HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU));

  const HWND window = CreateWindowExW(WS_EX_ACCEPTFILES, kWindowClass, kWindowTitle,
                                      WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, 128, 128, nullptr, menu, instance, nullptr);
  if (!window) {
    if (menu) DestroyMenu(menu);
    return false;
  }
  program.main_window = window;

  RunStartUpRoutine();

  program.main_dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), window, MainDialogProc, 0);
  if (program.main_dialog) FitWindowAroundDialog(window, program.main_dialog);
  ShowWindow(window, SW_SHOWNORMAL);
  return true;
}

}  // namespace app
