#include "app/main_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <process.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/folder_path.h"
#include "app/program.h"
#include "app/resource.h"
#include "app/wide_text.h"
#include "app/win32_host.h"
#include "job/conversion_job.h"
#include "job/texts.h"

namespace app {
namespace {

struct ListRow {
  std::string_view text;  // code page 932
  int code;               // item data
};

constexpr ListRow kFormatRows[] = {
    {job::text::kFormatRow160Grey4, job::kFormat160Grey4},
    {job::text::kFormatRow160Colour8, job::kFormat160Colour8},
    {job::text::kFormatRow160Colour16, job::kFormat160Colour16},
    {job::text::kFormatRow320Grey4, job::kFormat320Grey4},
    {job::text::kFormatRow320Colour8, job::kFormat320Colour8},
    {job::text::kFormatRow320Colour16, job::kFormat320Colour16},
    {job::text::kFormatRow240Grey4, job::kFormat240Grey4},
};
constexpr int kDefaultFormatRow = 1;  // 160x160 , 8bpp(color)

constexpr ListRow kModeRows[] = {
    {job::text::kModeAll, job::kModeAll},
    {job::text::kModeScenarioOnly, job::kModeScenarioOnly},
    {job::text::kModeImagesOnly, job::kModeImagesOnly},
};
constexpr int kDefaultModeRow = 0;  // 全て (all)

constexpr wchar_t kGameKey[] = L"Software\\VIZ\\SOREL";
constexpr wchar_t kGameFolderValue[] = L"DAT_FOLDER";
constexpr wchar_t kGameExeIni[] = L"gameexe.ini";

// Everything the worker thread gets, in one block. Only one job runs at a
// time (start is accepted only while the running flag is clear), so one
// block serves every job.
struct WorkerBlock {
  job::ConversionSettings* settings = nullptr;
  job::Host* host = nullptr;
};
WorkerBlock g_worker_block;
std::unique_ptr<Win32Host> g_host;

unsigned __stdcall WorkerMain(void* parameter) {
  const auto* block = static_cast<const WorkerBlock*>(parameter);
  job::RunConversionJob(*block->settings, *block->host);
  return 0;
}

void FillList(HWND dialog, int id, std::span<const ListRow> rows, int selected) {
  const HWND list = GetDlgItem(dialog, id);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (const ListRow& row : rows) {
    const std::wstring text = WideFromCp932(row.text);
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), row.code);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// CB_ERR (-1) when no row is selected; no format or mode has that code.
int SelectedItemData(HWND dialog, int id) {
  const HWND list = GetDlgItem(dialog, id);
  const LRESULT row = SendMessageW(list, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return CB_ERR;
  return static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void ShowFolder(HWND dialog, int id, const std::filesystem::path& folder) {
  SetDlgItemTextW(dialog, id, folder.c_str());
}

// The game's installer records its folder under the user's key. A missing
// or empty value leaves the game folder empty, so start asks for it, rather
// than turning it into a lone backslash (the root of the current drive).
// A value that does not fit in a path is treated as missing too.
void ReadGameFolderFromRegistry(HWND dialog) {
  job::ConversionSettings& settings = TheProgram().settings;
  settings.game_folder.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kGameKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  wchar_t value[MAX_PATH] = {};
  DWORD type = 0;
  DWORD bytes = sizeof value - sizeof value[0];  // keeps room for a terminating NUL
  const LSTATUS status =
      RegQueryValueExW(key, kGameFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS && type == REG_SZ) {
    // Registry strings need not be NUL-terminated; the length is the one read.
    std::wstring folder(value, wcsnlen(value, bytes / sizeof value[0]));
    if (!folder.empty()) {
      if (folder.back() != L'\\') folder += L'\\';
      settings.game_folder = folder;
    }
  }
  ShowFolder(dialog, IDC_GAME_FOLDER, settings.game_folder);
}

void SetDefaultOutputFolder(HWND dialog) {
  job::ConversionSettings& settings = TheProgram().settings;
  settings.output_folder = DriveAndFolderOf(TheProgram().program_path);
  ShowFolder(dialog, IDC_OUTPUT_FOLDER, settings.output_folder);
}

void InitialiseDialog(HWND dialog) {
  TheProgram().main_dialog = dialog;
  g_host = std::make_unique<Win32Host>(dialog);
  FillList(dialog, IDC_FORMAT_LIST, kFormatRows, kDefaultFormatRow);
  FillList(dialog, IDC_MODE_LIST, kModeRows, kDefaultModeRow);
  SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  ReadGameFolderFromRegistry(dialog);
  SetDefaultOutputFolder(dialog);
}

// The game folder is where the picked gameexe.ini lies. The picker opens
// pre-filled with the typed folder and the file name, so that cancelling
// it takes up the typed folder as it stands.
void PickGameExeIni(HWND dialog) {
  wchar_t file[MAX_PATH] = {};
  GetDlgItemTextW(dialog, IDC_GAME_FOLDER, file, MAX_PATH);
  const std::size_t typed = wcslen(file);
  // Without room for the file name the typed text is offered as it is.
  if (typed > 0 && typed + wcslen(kGameExeIni) < MAX_PATH) wcscat(file, kGameExeIni);
  const std::wstring prefilled = file;

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = L"gameexe.ini\0gameexe.ini\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  // After Cancel the buffer still holds the pre-filled text; after a failure
  // it may hold anything (a too-small buffer gets the size it needs), so
  // both fall back to the pre-filled text.
  const std::wstring chosen = GetOpenFileNameW(&ofn) ? std::wstring(file) : prefilled;

  TheProgram().settings.game_folder = DriveAndFolderOf(chosen);
  ShowFolder(dialog, IDC_GAME_FOLDER, TheProgram().settings.game_folder);
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

void PickOutputFolder(HWND dialog) {
  wchar_t typed[MAX_PATH] = {};
  GetDlgItemTextW(dialog, IDC_OUTPUT_FOLDER, typed, MAX_PATH);
  wchar_t display_name[MAX_PATH] = {};
  const std::wstring title = WideFromCp932(job::text::kChooseOutputFolder);

  BROWSEINFOW browse = {};
  browse.hwndOwner = dialog;
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = display_name;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = 0;
  browse.lpfn = BrowseCallback;
  browse.lParam = reinterpret_cast<LPARAM>(typed);
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    // An item without a file-system path (a printer, the network root)
    // cannot receive files: the output folder then stays as it was.
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(item, path) && path[0] != L'\0') TheProgram().settings.output_folder = path;
    CoTaskMemFree(item);
  }
  ShowFolder(dialog, IDC_OUTPUT_FOLDER, TheProgram().settings.output_folder);
}

// The job runs with the folders as the registry, the default and the
// pickers left them; text typed into the edit boxes counts only once a
// picker has taken it up.
void StartOrStop(HWND dialog) {
  job::ConversionSettings& settings = TheProgram().settings;
  if (settings.running.load()) {
    settings.cancel.store(1);
    return;
  }
  if (settings.game_folder.empty()) {
    ShowDialogMessage(dialog, job::text::kGameFolderMissing);
    return;
  }
  settings.format_code = SelectedItemData(dialog, IDC_FORMAT_LIST);
  settings.conversion_mode = SelectedItemData(dialog, IDC_MODE_LIST);
  if (!job::IsAcceptedFormat(settings.format_code)) {
    ShowDialogMessage(dialog, job::text::kFormatUnsupported);
    return;
  }

  settings.running.store(1);
  g_worker_block.settings = &settings;
  g_worker_block.host = g_host.get();
  const std::uintptr_t thread = _beginthreadex(nullptr, 0, WorkerMain, &g_worker_block, 0, nullptr);
  if (thread == 0) {
    // Left set, the flag would turn every later press into a stop request
    // for a job that does not exist.
    settings.running.store(0);
    ShowDialogMessage(dialog, job::text::kJobNotStarted);
    return;
  }
  // The job ends on its own; nobody waits for it.
  CloseHandle(reinterpret_cast<HANDLE>(thread));
}

void HandleCommand(HWND dialog, int command) {
  const bool running = TheProgram().settings.running.load() != 0;
  switch (command) {
    case IDOK:
      StartOrStop(dialog);
      break;
    case IDC_GAME_BROWSE:
      // The pickers write the folders the worker reads; their buttons are
      // disabled while a job runs, and this keeps it so for any message.
      if (!running) PickGameExeIni(dialog);
      break;
    case IDC_OUTPUT_BROWSE:
      if (!running) PickOutputFolder(dialog);
      break;
    case IDCANCEL:
      // Esc. Ending the dialog would leave the main window empty; a job is
      // stopped with the button, so Esc does nothing.
      break;
    default:
      break;
  }
}

// Gives the window under the mouse the chance to pick its cursor again,
// which the wait cursor overrides while a job runs.
void RefreshCursor() {
  POINT point;
  if (!GetCursorPos(&point)) return;
  const HWND under = WindowFromPoint(point);
  if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      InitialiseDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      HandleCommand(dialog, LOWORD(wparam));
      return FALSE;
    case WM_DROPFILES:
      // Dropped files are not used; the drop is only released.
      DragFinish(reinterpret_cast<HDROP>(wparam));
      return FALSE;
    case WM_SETCURSOR:
      if (TheProgram().show_wait_cursor.load() && LOWORD(lparam) == HTCLIENT) {
        ::SetCursor(TheProgram().wait_cursor);
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case kMsgRefreshCursor:
      RefreshCursor();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace app
