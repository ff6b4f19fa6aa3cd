// Drives tidemark.exe the way a user would, from outside its process, and
// checks what it shows and writes. Runs under Wine (tests/wine/run.sh) or on
// Windows. Every wait has a limit; a watchdog ends the run if the program
// stops answering altogether.
//
//   tidemark_gui_test --exe T --game G --work W --format 0x10
//                     [--expect FILE]... [--messages FILE]
//                     [--expect-listing FILE --listing-messages FILE]
//                     [--host-folder F]
//
// G is the sample game's folder, W an empty folder the driver may fill, each
// FILE a database the command line wrote for the same game and format, and
// the messages file what it reported on the way.
#include <windows.h>

#include <commctrl.h>
#include <cpuid.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Reporting

int g_passed = 0;
int g_failed = 0;

void PrintUtf8(std::wstring_view text) {
  if (text.empty()) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

std::wstring Quoted(std::wstring_view text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'\n') {
      out += L"\\n";
    } else {
      out += c;
    }
  }
  return out + L"\"";
}

bool Check(bool ok, std::wstring_view name, std::wstring_view detail = {}) {
  PrintUtf8(ok ? L"PASS: " : L"FAIL: ");
  PrintUtf8(name);
  if (!ok && !detail.empty()) {
    PrintUtf8(L" -- ");
    PrintUtf8(detail);
  }
  PrintUtf8(L"\n");
  std::fflush(stdout);
  (ok ? g_passed : g_failed)++;
  return ok;
}

bool CheckText(std::wstring_view got, std::wstring_view want, std::wstring_view name) {
  return Check(got == want, name, L"got " + Quoted(got) + L", want " + Quoted(want));
}

// ---------------------------------------------------------------------------
// Looking at another process's windows

constexpr UINT kSendTimeoutMs = 5000;
// The font both dialogs of the resource name, and the one labels are
// measured in.
constexpr wchar_t kDialogFontFace[] = L"ＭＳ Ｐゴシック";
constexpr int kDialogFontPoints = 9;
// What TextOf reads from a window that did not answer in time.
constexpr std::wstring_view kNoAnswer = L"<no answer>";

LRESULT Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
  if (!window) return L"<no window>";
  wchar_t text[1024] = {};
  if (Send(window, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text)) < 0) {
    return std::wstring(kNoAnswer);
  }
  return text;
}

// The width in pixels of text drawn in the main dialog's font, made here
// as the dialog manager makes it from the resource: the control's own font
// handle belongs to the program's process and cannot be selected here.
int TextWidthInDialogFont(HWND control, const std::wstring& text) {
  const HDC dc = GetDC(control);
  if (!dc) return -1;
  const HFONT font = CreateFontW(-MulDiv(kDialogFontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_DONTCARE,
                                 FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH, kDialogFontFace);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  const bool measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) != 0;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(control, dc);
  return measured ? size.cx : -1;
}

// Whether a label shows the whole of a text: a label cuts off what does not
// fit, a right-aligned one at its left end.
struct TextFit {
  int needed = -1;  // pixels, -1 when the text could not be measured
  int room = 0;     // the label's width in pixels
  bool fits() const { return needed > 0 && needed <= room; }
  std::wstring Said() const {
    return L"text " + std::to_wstring(needed) + L" pixels wide, label " + std::to_wstring(room);
  }
};

TextFit FitOf(HWND label, const std::wstring& text) {
  RECT box{};
  GetClientRect(label, &box);
  return {TextWidthInDialogFont(label, text), static_cast<int>(box.right - box.left)};
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, sizeof name / sizeof name[0]);
  return name;
}

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, sizeof text / sizeof text[0]);
  return text;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(50);
  }
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

struct TopLevelSearch {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<TopLevelSearch*>(data);
  if (ProcessOf(window) == s->pid && IsWindowVisible(window)) s->found.push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD pid) {
  TopLevelSearch search{pid, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

struct ClassSearch {
  std::wstring_view name;
  bool found;
};

BOOL CALLBACK FindClass(HWND child, LPARAM data) {
  auto* s = reinterpret_cast<ClassSearch*>(data);
  if (ClassOf(child) == s->name) s->found = true;
  return !s->found;
}

bool HasChildOfClass(HWND window, std::wstring_view class_name) {
  ClassSearch search{class_name, false};
  EnumChildWindows(window, FindClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The top-level dialog windows of the program other than the main window,
// with the given caption, or any caption when it is empty.
HWND FindDialogWindow(DWORD pid, std::wstring_view caption, HWND main_window) {
  for (HWND window : TopLevelWindows(pid)) {
    if (window == main_window || ClassOf(window) != L"#32770") continue;
    if (caption.empty() || CaptionOf(window) == caption) return window;
  }
  return nullptr;
}

HWND WaitForDialogWindow(DWORD pid, std::wstring_view caption, HWND main_window, DWORD timeout_ms) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindDialogWindow(pid, caption, main_window)) != nullptr; }, timeout_ms);
  return found;
}

// The message text of a message box: its one static that is not an icon.
std::wstring MessageBoxTextOnce(HWND box) {
  for (HWND child : ChildWindows(box)) {
    if (ClassOf(child) != L"Static") continue;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) continue;
    const std::wstring text = TextOf(child);
    if (!text.empty()) return text;
  }
  return L"<no text>";
}

// The text of a message box. On a machine starved by its host the program
// can take longer than one message's timeout to answer, so the box is read
// again for a while: its callers press OK next, and a box taken for
// another would be gone unread (the closing message above all).
std::wstring MessageBoxText(HWND box) {
  std::wstring text = MessageBoxTextOnce(box);
  for (int tries = 1; text == kNoAnswer && tries < 12; ++tries) {
    Sleep(2500);  // a program taken for hung is not waited for at all
    text = MessageBoxTextOnce(box);
  }
  return text;
}

void PressDialogButton(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool WaitGone(HWND window, DWORD timeout_ms) {
  return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeout_ms);
}

// Reads a message box with the caption "tidemark", presses its OK button
// and waits for it to close. Returns its text, or an empty text if none
// came within the time limit.
std::wstring AnswerMessageBox(DWORD pid, HWND main_window, DWORD timeout_ms) {
  const HWND box = WaitForDialogWindow(pid, L"tidemark", main_window, timeout_ms);
  if (!box) return {};
  const std::wstring text = MessageBoxText(box);
  PressDialogButton(box, IDOK);
  WaitGone(box, 5000);
  return text;
}

// ---------------------------------------------------------------------------
// Files

std::vector<unsigned char> ReadWholeFile(const std::wstring& path, bool* ok) {
  std::vector<unsigned char> bytes;
  *ok = false;
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart < (1ll << 30)) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    *ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                            got == bytes.size());
  }
  CloseHandle(file);
  return bytes;
}

std::set<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& pattern) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

std::wstring BaseName(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring Joined(const std::set<std::wstring>& names) {
  std::wstring out;
  for (const auto& n : names) out += (out.empty() ? L"" : L", ") + n;
  return L"{" + out + L"}";
}

std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring WithoutBackslash(std::wstring folder) {
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Makes path and every folder above it that is not there yet.
bool MakeFolders(const std::wstring& path) {
  for (std::size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies the folder from, with everything below it, into the folder to.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
  if (!MakeFolders(to)) return false;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring source = from + L"\\" + name;
    const std::wstring target = to + L"\\" + name;
    ok = ok && ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyTree(source, target)
                                                                  : CopyFileW(source.c_str(), target.c_str(), FALSE) != 0);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

// ---------------------------------------------------------------------------
// The program under test

constexpr wchar_t kGameKey[] = L"Software\\VIZ\\SOREL";

constexpr int kStartStop = 1;
constexpr int kGameFolder = 1001;
constexpr int kOutputFolder = 1002;
constexpr int kProgressBar = 1003;
constexpr int kGameBrowse = 1004;
constexpr int kOutputBrowse = 1005;
constexpr int kFormatList = 1006;
constexpr int kModeList = 1007;
constexpr int kPercent = 1008;
constexpr int kStatus = 1010;
constexpr int kInputs[] = {kGameFolder, kOutputFolder, kGameBrowse, kOutputBrowse, kFormatList, kModeList};

constexpr wchar_t kStartText[] = L"変換開始";
constexpr wchar_t kStopText[] = L"変換中止";

// What the command line reported for a conversion: every failure must show
// as a message box in the same order; a warning may.
struct Report {
  std::vector<std::wstring> failures;
  std::vector<std::wstring> warnings;
};

struct Options {
  std::wstring exe;
  std::wstring game;  // without a final backslash
  std::wstring work;  // with a final backslash
  int format = 0x10;
  std::vector<std::wstring> expected;
  Report conversion;           // the full run's
  std::wstring expected_listing;  // seen.dmp the command line wrote, if any
  Report listing;              // the listing run's
  // A folder shared with the script that runs the driver, for what only it
  // can do: take a screenshot of the display, press a key on the X server.
  std::wstring host_folder;
};

struct Running {
  PROCESS_INFORMATION process = {};
  HWND main_window = nullptr;
  HWND dialog = nullptr;
  DWORD pid() const { return process.dwProcessId; }
  HWND item(int id) const { return GetDlgItem(dialog, id); }
};

bool SetGameFolderValue(const std::wstring* value) {
  if (!value) {
    const LSTATUS status = RegDeleteKeyW(HKEY_CURRENT_USER, kGameKey);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kGameKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS status =
      RegSetValueExW(key, L"DAT_FOLDER", 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                     static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool Launch(const std::wstring& exe, Running* run) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + exe + L"\"";
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &run->process)) {
    return false;
  }
  WaitForInputIdle(run->process.hProcess, 20000);
  WaitFor(
      [&] {
        for (HWND window : TopLevelWindows(run->pid())) {
          if (ClassOf(window) == L"PalmSorelClass") run->main_window = window;
        }
        return run->main_window != nullptr;
      },
      30000);
  if (!run->main_window) return false;
  run->dialog = FindWindowExW(run->main_window, nullptr, L"#32770", nullptr);
  if (!run->dialog) return false;
  // Wine takes a thread that has not asked for a message for five seconds
  // for hung, and every SMTO_ABORTIFHUNG send to it then fails at once: on
  // a loaded machine the program can still be starting that long after its
  // windows exist. From its first answer on it is in its message loop.
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(run->dialog, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0;
}

bool WaitForExit(Running* run, DWORD timeout_ms, DWORD* exit_code) {
  const bool ended = WaitForSingleObject(run->process.hProcess, timeout_ms) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(run->process.hProcess, 99);
  GetExitCodeProcess(run->process.hProcess, exit_code);
  CloseHandle(run->process.hProcess);
  CloseHandle(run->process.hThread);
  run->process = {};
  return ended;
}

void Stop(Running* run) {
  if (!run->process.hProcess) return;
  PostMessageW(run->main_window, WM_CLOSE, 0, 0);
  DWORD code = 0;
  WaitForExit(run, 10000, &code);
}

bool InputsEnabled(const Running& run, bool enabled) {
  for (int id : kInputs) {
    if ((IsWindowEnabled(run.item(id)) != FALSE) != enabled) return false;
  }
  return true;
}

// Sets a combo box to the row whose item data is code; false if none has it.
bool SelectRowWithData(HWND list, int code) {
  const LRESULT count = Send(list, CB_GETCOUNT);
  for (LRESULT row = 0; row < count; ++row) {
    if (Send(list, CB_GETITEMDATA, static_cast<WPARAM>(row)) == code) {
      Send(list, CB_SETCURSEL, static_cast<WPARAM>(row));
      return true;
    }
  }
  return false;
}

bool IsIdle(const Running& run) { return TextOf(run.item(kStartStop)) == kStartText; }

// ---------------------------------------------------------------------------
// The checks

struct ListRow {
  std::wstring_view text;
  int data;
};

void CheckList(const Running& run, int id, std::wstring_view name, const std::vector<ListRow>& rows,
               int selected) {
  const HWND list = run.item(id);
  const LRESULT count = Send(list, CB_GETCOUNT);
  Check(count == static_cast<LRESULT>(rows.size()), std::wstring(name) + L": row count",
        L"got " + std::to_wstring(count));
  for (std::size_t i = 0; i < rows.size() && static_cast<LRESULT>(i) < count; ++i) {
    wchar_t text[256] = {};
    if (Send(list, CB_GETLBTEXTLEN, i) < static_cast<LRESULT>(sizeof text / sizeof text[0])) {
      Send(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    }
    const std::wstring row = std::wstring(name) + L" row " + std::to_wstring(i);
    CheckText(text, rows[i].text, row + L" text");
    const LRESULT data = Send(list, CB_GETITEMDATA, i);
    Check(data == rows[i].data, row + L" item data",
          L"got " + std::to_wstring(data) + L", want " + std::to_wstring(rows[i].data));
  }
  Check(Send(list, CB_GETCURSEL) == selected, std::wstring(name) + L": default row " + std::to_wstring(selected));
}

// The controls in resource order, with their class, number, text, place in
// dialog units and the style bits that make them what they are.
struct ControlSpec {
  std::wstring_view class_name;
  int id;  // -1: a control the program does not address
  std::wstring_view text;
  int x, y, cx, cy;
  DWORD style_mask;
  DWORD style;
};

const ControlSpec kDialogControls[] = {
    {L"Button", 1, L"変換開始", 5, 145, 215, 20, BS_TYPEMASK, BS_DEFPUSHBUTTON},
    {L"Static", -1, L"", 0, 0, 222, 1, SS_TYPEMASK, SS_ETCHEDHORZ},
    {L"Static", -1, L"Sorelのインストールされているフォルダ", 5, 10, 210, 10, SS_TYPEMASK, SS_LEFT},
    {L"Edit", 1001, L"", 5, 20, 185, 14, ES_AUTOHSCROLL, ES_AUTOHSCROLL},
    {L"Button", 1004, L"参照", 195, 20, 25, 14, BS_TYPEMASK, BS_PUSHBUTTON},
    {L"Static", -1, L"PDBを出力するフォルダ", 5, 45, 210, 10, SS_TYPEMASK, SS_LEFT},
    {L"Edit", 1002, L"", 5, 55, 185, 14, ES_AUTOHSCROLL, ES_AUTOHSCROLL},
    {L"Button", 1005, L"参照", 195, 55, 25, 14, BS_TYPEMASK, BS_PUSHBUTTON},
    {L"Button", -1, L"変換設定", 5, 75, 215, 55, BS_TYPEMASK, BS_GROUPBOX},
    {L"Static", -1, L"解像度と色数", 20, 90, 40, 12, SS_TYPEMASK, SS_RIGHT},
    {L"ComboBox", 1006, L"", 70, 90, 100, 95, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST},
    {L"Static", -1, L"変換するファイル", 10, 110, 52, 12, SS_TYPEMASK, SS_RIGHT},
    {L"ComboBox", 1007, L"", 70, 110, 100, 95, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST},
    {L"Static", 1010, L"", 5, 135, 215, 8, SS_TYPEMASK, SS_LEFT},
    {L"Static", -1, L"", 5, 170, 212, 1, SS_TYPEMASK, SS_ETCHEDHORZ},
    {L"msctls_progress32", 1003, L"", 5, 175, 185, 10, WS_BORDER, WS_BORDER},
    {L"Static", 1008, L"0.0%", 190, 175, 28, 10, SS_TYPEMASK, SS_RIGHT},
};

// Dialog units to pixels as the dialog manager converts them, with the
// base units it used for this dialog (found from the dialog's own size).
struct DialogUnits {
  int x = 0, y = 0;
  int Left(int v) const { return MulDiv(v, x, 4); }
  int Top(int v) const { return MulDiv(v, y, 8); }
};

// The dialog as the program shows it: each control of the resource was
// created in order, with its class, number and text, at its place. Sizes
// are checked in the resource itself (CheckDialogTemplates), as some
// controls adjust their own size and border once created.
void CheckLayout(const Running& run) {
  RECT dialog_rect;
  GetWindowRect(run.dialog, &dialog_rect);
  const int width = dialog_rect.right - dialog_rect.left;
  const int height = dialog_rect.bottom - dialog_rect.top;
  DialogUnits units;
  for (int x = 1; x < 64 && !units.x; ++x) {
    if (MulDiv(223, x, 4) == width) units.x = x;
  }
  for (int y = 1; y < 128 && !units.y; ++y) {
    if (MulDiv(191, y, 8) == height) units.y = y;
  }
  if (!Check(units.x && units.y, L"dialog shown at 223 x 191 dialog units",
             L"size " + std::to_wstring(width) + L" x " + std::to_wstring(height) + L" pixels")) {
    return;
  }
  const std::vector<HWND> children = ChildWindows(run.dialog);
  Check(children.size() == std::size(kDialogControls), L"dialog shows every control",
        L"got " + std::to_wstring(children.size()));
  std::wstring cut_labels;
  for (std::size_t i = 0; i < children.size() && i < std::size(kDialogControls); ++i) {
    const ControlSpec& want = kDialogControls[i];
    const HWND child = children[i];
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, run.dialog, reinterpret_cast<POINT*>(&rect), 2);
    const int id = GetDlgCtrlID(child);
    bool ok = ClassOf(child) == want.class_name && (want.id < 0 || id == want.id) && IsWindowVisible(child) &&
              rect.left == units.Left(want.x) && rect.top == units.Top(want.y);
    if (want.id != 1001 && want.id != 1002 && want.class_name != L"ComboBox") ok = ok && TextOf(child) == want.text;
    wchar_t detail[160];
    std::swprintf(detail, 160, L"class %ls id %d at %ld,%ld text ", ClassOf(child).c_str(), id, rect.left, rect.top);
    Check(ok, L"dialog shows control " + std::to_wstring(i) + L" (" + std::wstring(want.class_name) + L" " +
                  std::to_wstring(want.id) + L") in place",
          detail + Quoted(TextOf(child)));
    const bool label = want.class_name == L"Static" && (want.style == SS_LEFT || want.style == SS_RIGHT);
    if (label && !want.text.empty()) {
      const TextFit fit = FitOf(child, std::wstring(want.text));
      if (!fit.fits()) cut_labels += Quoted(want.text) + L": " + fit.Said() + L"; ";
    }
  }
  Check(cut_labels.empty(), L"every label of the dialog shows its whole text", cut_labels);
  const LONG style = GetWindowLongW(run.dialog, GWL_STYLE);
  Check((style & (WS_CHILD | WS_VISIBLE)) == (WS_CHILD | WS_VISIBLE) && (style & WS_CAPTION) == 0,
        L"dialog shown as a visible child without caption");
  Check((GetWindowLongW(run.dialog, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0, L"dialog accepts dropped files");
}

// A dialog resource (DLGTEMPLATEEX) as stored in the program file.
struct TemplateItem {
  std::wstring class_name;
  int id = 0;
  std::wstring text;  // "#N" for a resource number
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
};

struct DialogTemplate {
  bool ok = false;
  DWORD style = 0, ex_style = 0;
  int cx = 0, cy = 0;
  std::wstring caption, font;
  int point_size = 0, charset = 0;
  std::vector<TemplateItem> items;
};

class TemplateReader {
 public:
  TemplateReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  unsigned Byte() { return Need(1) ? data_[pos_++] : 0; }
  unsigned Word() {
    const unsigned lo = Byte();
    return lo | Byte() << 8;
  }
  DWORD Dword() {
    const DWORD lo = Word();
    return lo | static_cast<DWORD>(Word()) << 16;
  }
  int Short() { return static_cast<short>(Word()); }
  void Align4() { pos_ = (pos_ + 3) & ~static_cast<std::size_t>(3); }
  void Skip(std::size_t n) {
    if (Need(n)) pos_ += n;
  }
  std::wstring String() {
    std::wstring text;
    for (unsigned c = Word(); ok_ && c != 0; c = Word()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }
  // A name or a number: 0 for none, 0xFFFF and a number, or a string.
  std::wstring NameOrNumber(bool is_class) {
    const std::size_t start = pos_;
    const unsigned first = Word();
    if (first == 0) return {};
    if (first == 0xFFFF) {
      const unsigned number = Word();
      if (is_class) {
        const wchar_t* names[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
        if (number >= 0x80 && number <= 0x85) return names[number - 0x80];
      }
      return L"#" + std::to_wstring(number);
    }
    pos_ = start;
    return String();
  }

 private:
  bool Need(std::size_t n) {
    if (pos_ + n > size_) ok_ = false;
    return ok_;
  }
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

DialogTemplate ReadDialogTemplate(HMODULE module, int id) {
  DialogTemplate dialog;
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  if (!resource) return dialog;
  TemplateReader r(static_cast<const unsigned char*>(LockResource(LoadResource(module, resource))),
                   SizeofResource(module, resource));
  if (r.Word() != 1 || r.Word() != 0xFFFF) return dialog;  // not the extended form
  r.Dword();                                               // help id
  dialog.ex_style = r.Dword();
  dialog.style = r.Dword();
  const unsigned count = r.Word();
  r.Short();
  r.Short();
  dialog.cx = r.Short();
  dialog.cy = r.Short();
  r.NameOrNumber(false);  // menu
  r.NameOrNumber(false);  // class
  dialog.caption = r.String();
  if (dialog.style & DS_SETFONT) {
    dialog.point_size = static_cast<int>(r.Word());
    r.Word();  // weight
    r.Byte();  // italic
    dialog.charset = static_cast<int>(r.Byte());
    dialog.font = r.String();
  }
  for (unsigned i = 0; i < count && r.ok(); ++i) {
    r.Align4();
    TemplateItem item;
    r.Dword();  // help id
    r.Dword();  // extended style
    item.style = r.Dword();
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = static_cast<int>(static_cast<short>(r.Dword()));
    item.class_name = r.NameOrNumber(true);
    item.text = r.NameOrNumber(false);
    r.Skip(r.Word());
    dialog.items.push_back(item);
  }
  dialog.ok = r.ok();
  return dialog;
}

bool SameClass(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::wstring Describe(const TemplateItem& item) {
  wchar_t text[200];
  std::swprintf(text, 200, L"%ls id %d at %d,%d size %dx%d style %08lx text ", item.class_name.c_str(), item.id,
                item.x, item.y, item.cx, item.cy, static_cast<unsigned long>(item.style));
  return text + Quoted(item.text);
}

// A dialog template's font, as "face points", against the dialog font.
void CheckDialogFont(const DialogTemplate& dialog, std::wstring_view what) {
  CheckText(dialog.font + L" " + std::to_wstring(dialog.point_size),
            std::wstring(kDialogFontFace) + L" " + std::to_wstring(kDialogFontPoints), what);
}

void CheckDialogTemplates(HMODULE module) {
  const DialogTemplate main = ReadDialogTemplate(module, 101);
  if (!Check(main.ok, L"dialog 101 stored as an extended dialog resource")) return;
  Check(main.cx == 223 && main.cy == 191, L"dialog 101: 223 x 191 dialog units");
  Check((main.style & (WS_CHILD | WS_VISIBLE | DS_3DLOOK)) == (WS_CHILD | WS_VISIBLE | DS_3DLOOK) &&
            (main.style & (WS_POPUP | WS_CAPTION)) == 0 && (main.ex_style & WS_EX_ACCEPTFILES) != 0,
        L"dialog 101: visible child with 3D look, accepts dropped files");
  CheckDialogFont(main, L"dialog 101: font");
  Check(main.items.size() == std::size(kDialogControls), L"dialog 101: control count",
        L"got " + std::to_wstring(main.items.size()));
  for (std::size_t i = 0; i < main.items.size() && i < std::size(kDialogControls); ++i) {
    const TemplateItem& item = main.items[i];
    const ControlSpec& want = kDialogControls[i];
    // Class names are matched as Windows matches them, ignoring case.
    const bool ok = SameClass(item.class_name, want.class_name) && item.id == want.id && item.text == want.text &&
                    item.x == want.x && item.y == want.y && item.cx == want.cx && item.cy == want.cy &&
                    (item.style & want.style_mask) == want.style &&
                    (item.style & (WS_CHILD | WS_VISIBLE)) == (WS_CHILD | WS_VISIBLE);
    Check(ok, L"dialog 101 control " + std::to_wstring(i) + L" (" + std::wstring(want.class_name) + L" " +
                  std::to_wstring(want.id) + L")",
          Describe(item));
  }

  const DialogTemplate about = ReadDialogTemplate(module, 105);
  if (!Check(about.ok, L"dialog 105 stored as an extended dialog resource")) return;
  CheckText(about.caption, L"About tidemark utility...", L"dialog 105: caption");
  Check(about.cx == 183 && about.cy == 75, L"dialog 105: 183 x 75 dialog units");
  Check((about.style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) ==
            (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
        L"dialog 105: modal frame with caption and system menu");
  CheckDialogFont(about, L"dialog 105: font");
  struct Want {
    std::wstring_view what;
    std::function<bool(const TemplateItem&)> matches;
  } const wanted[] = {
      {L"default button 1 OK",
       [](const TemplateItem& i) {
         return i.id == 1 && SameClass(i.class_name, L"Button") && i.text == L"OK" && (i.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
       }},
      {L"icon 102",
       [](const TemplateItem& i) {
         return SameClass(i.class_name, L"Static") && (i.style & SS_TYPEMASK) == SS_ICON && i.text == L"#102";
       }},
      {L"text tidemark", [](const TemplateItem& i) { return SameClass(i.class_name, L"Static") && i.text == L"tidemark"; }},
      {L"version text 1000",
       [](const TemplateItem& i) { return i.id == 1000 && SameClass(i.class_name, L"Static") && i.text == L"Version.0.00"; }},
      {L"text Programmed by MERIDO",
       [](const TemplateItem& i) { return SameClass(i.class_name, L"Static") && i.text == L"Programmed by MERIDO"; }},
      {L"horizontal line",
       [](const TemplateItem& i) { return SameClass(i.class_name, L"Static") && (i.style & SS_TYPEMASK) == SS_ETCHEDHORZ; }},
      {L"plain check box 1001 MMX support",
       [](const TemplateItem& i) {
         return i.id == 1001 && i.text == L"MMX support" && (i.style & BS_TYPEMASK) == BS_CHECKBOX;
       }},
      {L"plain check box 1002 3DNow! support",
       [](const TemplateItem& i) {
         return i.id == 1002 && i.text == L"3DNow! support" && (i.style & BS_TYPEMASK) == BS_CHECKBOX;
       }},
      {L"plain check box 1003 SSE support",
       [](const TemplateItem& i) {
         return i.id == 1003 && i.text == L"SSE support" && (i.style & BS_TYPEMASK) == BS_CHECKBOX;
       }},
  };
  Check(about.items.size() == std::size(wanted), L"dialog 105: control count",
        L"got " + std::to_wstring(about.items.size()));
  for (const Want& w : wanted) {
    bool found = false;
    for (const TemplateItem& item : about.items) found = found || w.matches(item);
    Check(found, L"dialog 105: " + std::wstring(w.what));
  }
}

void CheckMainWindow(const Running& run) {
  CheckText(CaptionOf(run.main_window), L"PalmSorel converter", L"main window: title");
  const LONG style = GetWindowLongW(run.main_window, GWL_STYLE);
  const LONG wanted = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  Check((style & wanted) == wanted && (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0,
        L"main window: caption, system menu, minimize box, no sizing border, no maximize box");
  Check((GetWindowLongW(run.main_window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0,
        L"main window: accepts dropped files");

  RECT client, dialog;
  GetClientRect(run.main_window, &client);
  GetWindowRect(run.dialog, &dialog);
  MapWindowPoints(nullptr, run.main_window, reinterpret_cast<POINT*>(&dialog), 2);
  const int width = dialog.right - dialog.left;
  const int height = dialog.bottom - dialog.top;
  wchar_t detail[160];
  std::swprintf(detail, 160, L"client %ldx%ld, dialog %dx%d at %ld,%ld", client.right, client.bottom, width,
                height, dialog.left, dialog.top);
  Check(client.right == width && client.bottom == height && dialog.left == 0 && dialog.top == 0,
        L"main window: client area is exactly the dialog", detail);
}

void CheckInitialControls(const Running& run, const Options& options) {
  CheckList(run, kFormatList, L"format list",
            {{L"160x160 , 4bpp(monochrome)", 0x00},
             {L"160x160 , 8bpp(color)", 0x10},
             {L"160x160 , 16bpp(color)", 0x20},
             {L"320x320 , 4bpp(monochrome)", 0x80},
             {L"320x320 , 8bpp(color)", 0x90},
             {L"320x320 , 16bpp(color)", 0xA0},
             {L"240x320 , 4bpp(monochrome)", 0xC0}},
            1);
  CheckList(run, kModeList, L"mode list", {{L"全て", 0}, {L"シナリオファイルのみ", 1}, {L"画像ファイルのみ", 2}}, 0);
  CheckText(TextOf(run.item(kGameFolder)), options.game + L"\\",
            L"game folder from the registry, with a final backslash added");
  CheckText(TextOf(run.item(kOutputFolder)), options.work + L"app\\",
            L"output folder: the program's own, with a final backslash");
  CheckText(TextOf(run.item(kStartStop)), kStartText, L"start button text");
  CheckText(TextOf(run.item(kPercent)), L"0.0%", L"percent text");
  CheckText(TextOf(run.item(kStatus)), L"", L"status line empty");
  // The limits come back as results: a pointer would not cross processes.
  const HWND bar = run.item(kProgressBar);
  Check(Send(bar, PBM_GETRANGE, TRUE) == 0 && Send(bar, PBM_GETRANGE, FALSE) == 100 && Send(bar, PBM_GETPOS) == 0,
        L"progress bar: range 0 to 100, at 0");
  Check(InputsEnabled(run, true) && IsWindowEnabled(run.item(kStartStop)), L"inputs enabled while idle");
}

void CheckEscapeKeepsDialog(const Running& run) {
  // Through the message loop, as a key press arrives, so the dialog's own
  // keyboard handling turns it into the cancel command.
  const HWND target = run.item(kGameFolder);
  PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
  Sleep(500);
  Check(IsWindow(run.dialog) && IsWindowVisible(run.dialog) && IsWindowVisible(run.main_window),
        L"Esc leaves the dialog in place");
}

void CheckRefusals(const Running& run, const Options& options) {
  const int refused[] = {0x20, 0xA0, 0xC0};
  for (int code : refused) {
    SelectRowWithData(run.item(kFormatList), code);
    if (code == 0xC0) {
      // Enter in the dialog is the default button.
      const HWND target = run.item(kGameFolder);
      PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
      PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
    } else {
      PressDialogButton(run.dialog, kStartStop);
    }
    wchar_t name[96];
    std::swprintf(name, 96, L"format 0x%02X refused at start%ls", code, code == 0xC0 ? L" (Enter key)" : L"");
    CheckText(AnswerMessageBox(run.pid(), run.main_window, 10000), L"まだ未対応です\nすまぬ", name);
    Check(IsIdle(run) && InputsEnabled(run, true), L"no job started after the refusal");
  }
  SelectRowWithData(run.item(kFormatList), options.format);
}

HWND OpenPicker(const Running& run, int button, bool want_tree) {
  PressDialogButton(run.dialog, button);
  HWND picker = nullptr;
  WaitFor(
      [&] {
        for (HWND window : TopLevelWindows(run.pid())) {
          if (window != run.main_window && ClassOf(window) == L"#32770" &&
              HasChildOfClass(window, L"SysTreeView32") == want_tree &&
              (want_tree || HasChildOfClass(window, L"SysListView32") || HasChildOfClass(window, L"ComboBox"))) {
            picker = window;
          }
        }
        return picker != nullptr;
      },
      15000);
  if (picker) Sleep(300);  // let it finish its own set-up
  return picker;
}

// Cancels the gameexe.ini picker opened with typed text and returns the
// game folder the dialog shows afterwards.
std::wstring GameFolderAfterCancelledPicker(const Running& run, const std::wstring& typed) {
  Send(run.item(kGameFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  const HWND picker = OpenPicker(run, kGameBrowse, false);
  if (!picker) return L"<no picker>";
  PressDialogButton(picker, IDCANCEL);
  WaitGone(picker, 5000);
  Sleep(200);
  return TextOf(run.item(kGameFolder));
}

void CheckGamePicker(const Running& run, const Options& options) {
  const std::wstring pick = options.work + L"pick";
  CheckText(GameFolderAfterCancelledPicker(run, pick + L"\\"), pick + L"\\",
            L"gameexe.ini picker cancelled with a folder ending in a backslash keeps it");
  CheckText(GameFolderAfterCancelledPicker(run, pick), options.work,
            L"gameexe.ini picker cancelled with no final backslash drops the last component");
  CheckText(GameFolderAfterCancelledPicker(run, L""), L"",
            L"gameexe.ini picker cancelled with an empty edit box empties the game folder");
  PressDialogButton(run.dialog, kStartStop);
  CheckText(AnswerMessageBox(run.pid(), run.main_window, 10000), L"gameexe.ini のパスを指定して下さい",
            L"start refused with an empty game folder");
  Check(IsIdle(run), L"no job started without a game folder");

  // Picking the game's own gameexe.ini from elsewhere gives the game folder.
  Send(run.item(kGameFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>((pick + L"\\").c_str()));
  const HWND picker = OpenPicker(run, kGameBrowse, false);
  if (!Check(picker != nullptr, L"gameexe.ini picker opens")) return;
  const std::wstring ini = options.game + L"\\gameexe.ini";
  HWND name = GetDlgItem(picker, 0x47C);  // the explorer-style file name box
  if (!name) name = GetDlgItem(picker, 0x480);
  Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ini.c_str()));
  PressDialogButton(picker, IDOK);
  const bool closed = WaitGone(picker, 10000);
  Sleep(200);
  if (!closed) {
    PressDialogButton(picker, IDCANCEL);
    WaitGone(picker, 5000);
  }
  CheckText(TextOf(run.item(kGameFolder)), options.game + L"\\",
            L"gameexe.ini picker: the folder of the picked file, with a final backslash");
}

// Types folder into the output folder box and confirms the folder picker,
// which opens on the typed folder. Returns what the box shows afterwards.
std::wstring PickOutputFolder(const Running& run, const std::wstring& folder) {
  Send(run.item(kOutputFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  const HWND picker = OpenPicker(run, kOutputBrowse, true);
  if (!picker) return L"<no picker>";
  Sleep(500);  // the typed folder is selected once the browser has initialised
  PressDialogButton(picker, IDOK);
  WaitGone(picker, 10000);
  Sleep(200);
  return TextOf(run.item(kOutputFolder));
}

void CheckOutputPicker(const Running& run, const std::wstring& folder) {
  CheckText(PickOutputFolder(run, folder), folder,
            L"output folder picker opens on the typed folder and takes it as chosen");

  Send(run.item(kOutputFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Z:\\typed\\elsewhere"));
  const HWND picker = OpenPicker(run, kOutputBrowse, true);
  if (!Check(picker != nullptr, L"output folder picker opens")) return;
  PressDialogButton(picker, IDCANCEL);
  WaitGone(picker, 10000);
  Sleep(200);
  CheckText(TextOf(run.item(kOutputFolder)), folder,
            L"output folder picker cancelled: folder unchanged, typed text replaced");
}

// Asks the script for an action by a file "ACTION.request" in the shared
// folder and waits for its "ACTION.done".
bool AskHost(const Options& options, const std::wstring& action) {
  if (options.host_folder.empty()) return false;
  const std::wstring request = options.host_folder + action + L".request";
  const std::wstring done = options.host_folder + action + L".done";
  DeleteFileW(done.c_str());
  const HANDLE f = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  const bool ok = WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
  DeleteFileW(request.c_str());
  DeleteFileW(done.c_str());
  return ok;
}

void TakeScreenshot(const Options& options) {
  if (options.host_folder.empty()) return;
  Check(AskHost(options, L"screenshot"), L"screenshot taken during the run");
}

// Waits for the job's closing message, answering every other message box
// on the way (failures and warnings of the builds) and collecting their
// texts. Returns the closing box, still open, or null after the time limit.
HWND WaitForClosingMessage(const Running& run, DWORD timeout_ms, std::vector<std::wstring>* shown,
                           std::wstring* closing_text) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    const HWND box = WaitForDialogWindow(run.pid(), L"tidemark", run.main_window, static_cast<DWORD>(end - now));
    if (!box) break;
    const std::wstring text = MessageBoxText(box);
    if (text == L"変換終了しました" || text == L"変換中止しました") {
      *closing_text = text;
      return box;
    }
    shown->push_back(text);
    PressDialogButton(box, IDOK);
    WaitGone(box, 5000);
  }
  *closing_text = L"<no closing message>";
  return nullptr;
}

// Every box shown must be one the command line reported; with
// all_failures, every failure it reported must have shown, in its order.
void CheckRunMessages(const std::vector<std::wstring>& shown, const Report& report, bool all_failures,
                      std::wstring_view name) {
  std::wstring detail = L"shown:";
  for (const auto& t : shown) detail += L" " + Quoted(t);
  detail += L"; reported failures:";
  for (const auto& t : report.failures) detail += L" " + Quoted(t);
  bool ok = true;
  std::size_t next_failure = 0;
  for (const auto& t : shown) {
    if (next_failure < report.failures.size() && t == report.failures[next_failure]) {
      ++next_failure;
      continue;
    }
    bool known = false;
    for (const auto& w : report.warnings) known = known || w == t;
    for (const auto& f : report.failures) known = known || (!all_failures && f == t);
    ok = ok && known;
  }
  if (all_failures) ok = ok && next_failure == report.failures.size();
  Check(ok, name, detail);
}

// The databases a run wrote into out (with a final backslash) against the
// ones the command line wrote; prefix names the run in the check names.
void CheckDatabases(const std::wstring& out, const std::vector<std::wstring>& expected_files,
                    const std::wstring& prefix) {
  std::set<std::wstring> want;
  for (const auto& e : expected_files) want.insert(BaseName(e));
  const std::set<std::wstring> got = FilesMatching(out, L"*.pdb");
  Check(got == want, prefix + L"full run wrote the databases the command line wrote",
        L"got " + Joined(got) + L", want " + Joined(want));
  for (const auto& expected : expected_files) {
    bool ok_want = false, ok_got = false;
    const auto want_bytes = ReadWholeFile(expected, &ok_want);
    const auto got_bytes = ReadWholeFile(out + BaseName(expected), &ok_got);
    Check(ok_want && ok_got && want_bytes == got_bytes,
          prefix + BaseName(expected) + L" byte-identical to the command line's",
          L"sizes " + std::to_wstring(got_bytes.size()) + L" and " + std::to_wstring(want_bytes.size()));
  }
  Check(FilesMatching(out, L"*.part").empty(), prefix + L"no temporary file left behind");
}

void CheckFullRun(const Running& run, const Options& options) {
  const std::wstring out = options.work + L"app\\";
  SelectRowWithData(run.item(kFormatList), options.format);
  SelectRowWithData(run.item(kModeList), 0);
  // Typed but never taken up by a picker: the job must not use either. The
  // databases below are the sample game's only if the game folder typed
  // here was ignored.
  Send(run.item(kOutputFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Z:\\typed\\but\\not\\picked"));
  Send(run.item(kGameFolder), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Z:\\typed\\game\\"));
  PressDialogButton(run.dialog, kStartStop);
  // A picture of the run under way, if it lasts long enough to be caught;
  // the checks below do not depend on it.
  if (!options.host_folder.empty() &&
      WaitFor([&] {
        const std::wstring percent = TextOf(run.item(kPercent));
        return percent != L"0.0%" && percent != L"100.0%";
      }, 20000)) {
    AskHost(options, L"screenshot-progress");
  }

  std::vector<std::wstring> shown;
  std::wstring text;
  const HWND box = WaitForClosingMessage(run, 180000, &shown, &text);
  CheckRunMessages(shown, options.conversion, true, L"full run showed the failures the command line reported");
  if (!CheckText(text, L"変換終了しました", L"full run ends with its closing message")) {
    if (box) PressDialogButton(box, IDOK);
    return;
  }
  // The job holds at its closing message; the dialog shows the run's end.
  CheckText(TextOf(run.item(kStartStop)), kStopText, L"button reads stop while the job runs");
  Check(InputsEnabled(run, false), L"inputs disabled while the job runs");
  CheckText(TextOf(run.item(kPercent)), L"100.0%", L"percent text at the end of a run");
  // Its widest text: a label too narrow shows the end of a run as "00.0%".
  const TextFit percent_fit = FitOf(run.item(kPercent), L"100.0%");
  Check(percent_fit.fits(), L"percent text 100.0% fits its label", percent_fit.Said());
  Check(Send(run.item(kProgressBar), PBM_GETPOS) == 100, L"progress bar full at the end of a run");
  RECT main_rect;
  GetWindowRect(run.main_window, &main_rect);
  SetWindowPos(box, nullptr, main_rect.right + 8, main_rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Sleep(300);
  TakeScreenshot(options);
  PressDialogButton(box, IDOK);
  WaitGone(box, 5000);
  Check(WaitFor([&] { return IsIdle(run); }, 10000) && InputsEnabled(run, true),
        L"after the run: button reads start, inputs enabled");

  CheckDatabases(out, options.expected, L"");
  Check(GetFileAttributesW(L"Z:\\typed\\but\\not\\picked") == INVALID_FILE_ATTRIBUTES,
        L"typed output folder not used without the picker");
  Check(GetFileAttributesW((options.work + L"seen.dmp").c_str()) == INVALID_FILE_ATTRIBUTES,
        L"no listing written without the D key");
}

// A full run (mode all, the chosen format) started with the folders the
// program took up at its start, checked against what the command line
// reported and wrote for the same game.
void CheckRunAgainstCommandLine(const Running& run, const Options& options, const std::wstring& out,
                                const Report& report, const std::vector<std::wstring>& expected,
                                const std::wstring& prefix) {
  SelectRowWithData(run.item(kFormatList), options.format);
  SelectRowWithData(run.item(kModeList), 0);
  PressDialogButton(run.dialog, kStartStop);
  std::vector<std::wstring> shown;
  std::wstring text;
  const HWND box = WaitForClosingMessage(run, 120000, &shown, &text);
  CheckRunMessages(shown, report, true, prefix + L"full run showed the failures the command line reported");
  CheckText(text, L"変換終了しました", prefix + L"full run ends with its closing message");
  if (box) {
    PressDialogButton(box, IDOK);
    WaitGone(box, 5000);
  }
  Check(WaitFor([&] { return IsIdle(run); }, 10000) && InputsEnabled(run, true),
        prefix + L"after the run: button reads start, inputs enabled");
  CheckDatabases(out, expected, prefix);
  Check(GetFileAttributesW((out + L"tmp").c_str()) == INVALID_FILE_ATTRIBUTES, prefix + L"work folder removed");
}

// Under Wine the key goes through the X server: Wine takes the keyboard
// state from X whenever the focus moves to another window (the message
// boxes of a run), which would release a key only Windows had seen.
void PressKey(const Options& options, WORD key, bool down) {
  const std::wstring action = std::wstring(down ? L"keydown-" : L"keyup-") + static_cast<wchar_t>(key + 'a' - 'A');
  if (AskHost(options, action)) return;
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

// With the D key held down when the scenario build has unpacked the
// archive, the build writes the listing "seen.dmp" beside the output folder
// instead of the scenario database.
void CheckListingRun(const Running& run, const Options& options) {
  if (options.expected_listing.empty()) {
    PrintUtf8(L"note: the command line wrote no listing; the D key run is left out\n");
    return;
  }
  const std::wstring folder = options.work + L"listing\\";
  const std::wstring out = folder + L"out";
  if (!CheckText(PickOutputFolder(run, out), out, L"output folder for the listing run picked")) return;
  SelectRowWithData(run.item(kModeList), 1);
  PressKey(options, 'D', true);
  PressDialogButton(run.dialog, kStartStop);
  std::vector<std::wstring> shown;
  std::wstring text;
  const HWND box = WaitForClosingMessage(run, 120000, &shown, &text);
  PressKey(options, 'D', false);
  CheckRunMessages(shown, options.listing, true, L"listing run showed the failures the command line reported");
  CheckText(text, L"変換終了しました", L"listing run ends with its closing message");
  if (box) {
    PressDialogButton(box, IDOK);
    WaitGone(box, 5000);
  }
  Check(WaitFor([&] { return IsIdle(run); }, 10000), L"after the listing run: button reads start");
  bool ok_want = false, ok_got = false;
  const auto want = ReadWholeFile(options.expected_listing, &ok_want);
  const auto got = ReadWholeFile(folder + L"seen.dmp", &ok_got);
  Check(ok_want && ok_got && want == got, L"D key: seen.dmp beside the output folder, byte-identical to the command line's",
        L"sizes " + std::to_wstring(got.size()) + L" and " + std::to_wstring(want.size()) + (ok_got ? L"" : L" (not written)"));
  const auto databases = FilesMatching(WithBackslash(out), L"*.pdb");
  Check(databases.empty(), L"D key: no scenario database written", L"found " + Joined(databases));
  SelectRowWithData(run.item(kModeList), 0);
}

void CheckCancelledRun(const Running& run, const Options& options, const std::wstring& out) {
  // Start, then stop twice: the second stop request changes nothing, and
  // none of the presses can start a second job while the first one waits
  // at its closing message.
  PressDialogButton(run.dialog, kStartStop);
  PressDialogButton(run.dialog, kStartStop);
  PressDialogButton(run.dialog, kStartStop);
  std::vector<std::wstring> shown;
  std::wstring text;
  const HWND box = WaitForClosingMessage(run, 120000, &shown, &text);
  CheckRunMessages(shown, options.conversion, false, L"cancelled run showed no message the command line did not report");
  CheckText(text, L"変換中止しました", L"cancelled run ends with the cancel message");
  if (box) {
    PressDialogButton(box, IDOK);
    WaitGone(box, 5000);
  }
  Check(WaitFor([&] { return IsIdle(run); }, 10000) && InputsEnabled(run, true),
        L"after the cancel: button reads start, inputs enabled");
  Sleep(1000);
  Check(FindDialogWindow(run.pid(), L"tidemark", run.main_window) == nullptr && IsIdle(run),
        L"the extra presses started no second job");
  const auto written = FilesMatching(WithBackslash(out), L"*.pdb");
  Check(written.empty(), L"cancelled run wrote no database", L"found " + Joined(written));
  Check(FilesMatching(WithBackslash(out), L"*.part").empty(), L"cancelled run left no temporary file");
}

// 0 MMX, 1 3DNow!, 2 SSE; the two extensions count only where MMX is there.
bool ExpectedProcessorFlag(int which) {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid_max(0, nullptr) < 1) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if (!(edx & (1u << 23))) return false;
  if (which == 0) return true;
  if (which == 2) return (edx & (1u << 25)) != 0;
  if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000001u) return false;
  __cpuid(0x80000001u, eax, ebx, ecx, edx);
  return (edx & (1u << 31)) != 0;
}

void CheckAboutBox(const Running& run) {
  PostMessageW(run.main_window, WM_COMMAND, MAKEWPARAM(103, 0), 0);
  const HWND about = WaitForDialogWindow(run.pid(), L"About tidemark utility...", run.main_window, 10000);
  if (!Check(about != nullptr, L"About box opens from the menu command")) return;
  CheckText(TextOf(GetDlgItem(about, 1000)), L"Version.0.07", L"About box: version from the version resource");
  std::set<std::wstring> texts;
  for (HWND child : ChildWindows(about)) texts.insert(TextOf(child));
  Check(texts.count(L"tidemark") && texts.count(L"Programmed by MERIDO"), L"About box: name and maker");
  Check(!IsWindowEnabled(run.main_window), L"About box is modal to the main window");
  // Controls 1001, 1002 and 1003, in the order ExpectedProcessorFlag numbers them.
  const wchar_t* names[] = {L"MMX support", L"3DNow! support", L"SSE support"};
  for (int i = 0; i < 3; ++i) {
    const HWND box = GetDlgItem(about, 1001 + i);
    const bool want = ExpectedProcessorFlag(i);
    CheckText(TextOf(box), names[i], L"About box: check box " + std::to_wstring(1001 + i) + L" text");
    const LRESULT state = Send(box, BM_GETCHECK);
    Check(state == (want ? BST_CHECKED : BST_UNCHECKED),
          std::wstring(L"About box: ") + names[i] + L" ticked as the processor offers",
          L"state " + std::to_wstring(state) + L", processor " + (want ? L"has it" : L"lacks it"));
    Send(box, BM_CLICK);
    Sleep(100);
    Check(Send(box, BM_GETCHECK) == state, std::wstring(L"About box: clicking ") + names[i] + L" changes nothing");
  }
  Check(IsWindow(about) && IsWindowVisible(about), L"About box stays open after check box clicks");
  PressDialogButton(about, IDOK);
  Check(WaitGone(about, 5000), L"About box closes with OK");
  Check(WaitFor([&] { return IsWindowEnabled(run.main_window) != FALSE; }, 5000),
        L"main window enabled again after the About box");
}

// The resources as they are stored in the file, read without running it.
void CheckResources(const std::wstring& exe) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  std::vector<unsigned char> info(size);
  if (!Check(size && GetFileVersionInfoW(exe.c_str(), 0, size, info.data()), L"version resource present")) return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    Check(fixed->dwFileVersionMS == MAKELONG(7, 0) && fixed->dwFileVersionLS == MAKELONG(418, 0),
          L"file version 0.7.0.418");
    Check(fixed->dwProductVersionMS == MAKELONG(0, 1) && fixed->dwProductVersionLS == 0,
          L"product version 1.0.0.0");
  }
  struct {
    const wchar_t* key;
    const wchar_t* value;
  } const strings[] = {{L"FileDescription", L"tidemark"}, {L"InternalName", L"tidemark"},
                       {L"ProductName", L"tidemark"},     {L"OriginalFilename", L"tidemark.exe"},
                       {L"CompanyName", L"MERIDO"}};
  struct Translation {
    WORD language, codepage;
  }* translation = nullptr;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      length < sizeof *translation) {
    Check(false, L"version resource: translation");
    return;
  }
  for (const auto& s : strings) {
    wchar_t query[128];
    std::swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codepage,
                  s.key);
    wchar_t* value = nullptr;
    const bool found = VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&value), &length) && value;
    CheckText(found ? value : L"<missing>", s.value, std::wstring(L"version resource: ") + s.key);
  }

  const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(module != nullptr, L"program file loads as data")) return;
  const HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(104));
  std::wstring layout;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    layout += L"[" + std::wstring(text);
    const HMENU sub = GetSubMenu(menu, i);
    for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
      wchar_t item[64] = {};
      GetMenuStringW(sub, j, item, 64, MF_BYPOSITION);
      const UINT id = GetMenuItemID(sub, j);
      layout += L" " + (item[0] ? std::wstring(item) + L"=" + std::to_wstring(id) : L"-");
    }
    layout += L"]";
  }
  CheckText(layout, L"[&File E&xit\tAlt+F4=40002][&About &HomePage...=40023 - &About...=103]", L"menu 104");
  if (menu) DestroyMenu(menu);

  // Icon group 102: a 32 x 32 and a 16 x 16 picture in 16 colours.
  std::set<std::wstring> pictures;
  if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */)) {
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    const DWORD group_size = SizeofResource(module, group);
    const unsigned count = group_size >= 6 ? bytes[4] | bytes[5] << 8 : 0;
    for (unsigned i = 0; i < count && 6 + (i + 1) * 14 <= group_size; ++i) {
      const unsigned char* entry = bytes + 6 + i * 14;
      const unsigned bits = entry[6] | entry[7] << 8;
      pictures.insert(std::to_wstring(entry[0]) + L"x" + std::to_wstring(entry[1]) + L"x" +
                      std::to_wstring(entry[2] ? entry[2] : 1u << bits));
    }
  }
  Check(pictures == std::set<std::wstring>{L"32x32x16", L"16x16x16"}, L"icon 102: 32 x 32 and 16 x 16, 16 colours",
        Joined(pictures));
  CheckDialogTemplates(module);
  FreeLibrary(module);
}

bool CopyProgram(const Options& options, const std::wstring& folder, std::wstring* copy) {
  CreateDirectoryW(folder.c_str(), nullptr);
  *copy = folder + L"tidemark.exe";
  return CopyFileW(options.exe.c_str(), copy->c_str(), FALSE) != 0;
}

// Names game in the registry and starts exe, checking both steps; false,
// with nothing left running, when either fails.
bool StartWithGameFolder(const std::wstring& game, const std::wstring& exe, const std::wstring& prefix,
                         Running* run) {
  if (!Check(SetGameFolderValue(&game), prefix + L"registry value set")) return false;
  if (!Check(Launch(exe, run), prefix + L"program starts")) {
    Stop(run);
    return false;
  }
  return true;
}

// Folder names as a Japanese user gives them, with spaces and full-width
// letters; five of them make paths of well over 100 characters that still
// leave room below MAX_PATH for the files inside.
constexpr const wchar_t* kJapaneseLevels[] = {
    L"とても長い名前のフォルダ　第一階層", L"ソレルを入れておいたフォルダ　第二階層",
    L"全角ＡＢＣを含む変換作業用　第三階層", L"もう一段深いところのフォルダ　第四階層",
    L"変換前の元データを置く場所　第五階層"};

// The game copied below long Japanese folder names, named so in the
// registry (as UTF-16), and the program copied below others, so that its
// default output folder is one too: the run must write what the command
// line wrote for the game in its short ASCII folder.
void CheckJapaneseFolders(const Options& options) {
  const std::wstring prefix = L"Japanese folders: ";
  std::wstring game = options.work + L"テスト\\ゲーム フォルダ";
  std::wstring app = options.work + L"テスト\\変換プログラム";
  for (const wchar_t* level : kJapaneseLevels) {
    game += L"\\" + std::wstring(level);
    app += L"\\" + std::wstring(level);
  }
  app += L"\\";
  if (!Check(CopyTree(options.game, game),
             prefix + L"sample game copied into a folder of " + std::to_wstring(game.size()) + L" characters")) {
    return;
  }
  std::wstring exe;
  if (!Check(MakeFolders(WithoutBackslash(app)) && CopyProgram(options, app, &exe),
             prefix + L"program copied into a folder of " + std::to_wstring(app.size()) + L" characters")) {
    return;
  }
  Running run;
  if (!StartWithGameFolder(game, exe, prefix, &run)) return;
  CheckText(TextOf(run.item(kGameFolder)), game + L"\\",
            prefix + L"game folder from the registry, with a final backslash added");
  CheckText(TextOf(run.item(kOutputFolder)), app, prefix + L"output folder: the program's own");
  CheckRunAgainstCommandLine(run, options, app, options.conversion, options.expected, prefix);
  PostMessageW(run.main_window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  Check(WaitForExit(&run, 10000, &code) && code == 0, prefix + L"close box ends the program");
  Stop(&run);
}

// A registry value naming a real game folder beyond MAX_PATH does not fit
// where the program reads it: it counts as no game folder at all, so start
// asks for one rather than working on a cut-off path.
void CheckGameFolderBeyondMaxPath(const Options& options, const std::wstring& exe) {
  const std::wstring prefix = L"game folder beyond MAX_PATH: ";
  std::wstring game = options.work + L"長いパス";
  while (game.size() <= MAX_PATH) game += L"\\とても長いフォルダの名前　ゲームの階層";
  // The prefix lets Windows itself make and fill folders this long.
  if (!Check(CopyTree(options.game, L"\\\\?\\" + game),
             prefix + L"sample game copied into a folder of " + std::to_wstring(game.size()) + L" characters")) {
    return;
  }
  Running run;
  if (!StartWithGameFolder(game, exe, prefix, &run)) return;
  CheckText(TextOf(run.item(kGameFolder)), L"", prefix + L"game folder empty");
  PressDialogButton(run.dialog, kStartStop);
  CheckText(AnswerMessageBox(run.pid(), run.main_window, 10000), L"gameexe.ini のパスを指定して下さい",
            prefix + L"start asks for the game folder");
  Check(IsIdle(run) && InputsEnabled(run, true), prefix + L"no job started");
  PostMessageW(run.main_window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  Check(WaitForExit(&run, 10000, &code) && code == 0, prefix + L"close box ends the program");
  Stop(&run);
}

void RunChecks(const Options& options) {
  const std::wstring app = options.work + L"app\\";
  const std::wstring pick = options.work + L"pick\\";
  const std::wstring cancel_out = options.work + L"cancel-out";
  CreateDirectoryW(pick.c_str(), nullptr);
  CreateDirectoryW(cancel_out.c_str(), nullptr);
  // Made before the program starts: Wine's folder browser does not always
  // see folders made while the program runs.
  CreateDirectoryW((options.work + L"listing").c_str(), nullptr);
  CreateDirectoryW((options.work + L"listing\\out").c_str(), nullptr);
  const HANDLE ini = CreateFileW((pick + L"gameexe.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ini != INVALID_HANDLE_VALUE) CloseHandle(ini);

  std::wstring exe;
  if (!Check(CopyProgram(options, app, &exe), L"program copied into a fresh folder")) return;
  CheckResources(exe);

  // First start: the registry names the game folder without a final
  // backslash.
  if (!Check(SetGameFolderValue(&options.game), L"registry value set")) return;
  Running run;
  if (!Check(Launch(exe, &run), L"program starts and shows its main window and dialog")) {
    Stop(&run);
    return;
  }
  CheckMainWindow(run);
  CheckLayout(run);
  CheckInitialControls(run, options);
  CheckEscapeKeepsDialog(run);
  CheckRefusals(run, options);
  CheckGamePicker(run, options);
  CheckFullRun(run, options);
  CheckOutputPicker(run, cancel_out);
  CheckCancelledRun(run, options, cancel_out);
  CheckListingRun(run, options);
  CheckAboutBox(run);
  PostMessageW(run.main_window, WM_COMMAND, MAKEWPARAM(40002, 0), 0);
  DWORD code = 1;
  Check(WaitForExit(&run, 10000, &code) && code == 0, L"Exit command ends the program with status 0");

  // Second start: a value that already ends in a backslash stays as it is;
  // Exit while a job runs ends the program at once.
  const std::wstring with_backslash = options.game + L"\\";
  SetGameFolderValue(&with_backslash);
  Running second;
  if (Check(Launch(exe, &second), L"program starts again")) {
    CheckText(TextOf(second.item(kGameFolder)), with_backslash, L"registry value ending in a backslash unchanged");
    PressDialogButton(second.dialog, kStartStop);
    Check(WaitFor([&] { return !IsIdle(second); }, 10000), L"second job starts");
    PostMessageW(second.main_window, WM_COMMAND, MAKEWPARAM(40002, 0), 0);
    Check(WaitForExit(&second, 10000, &code) && code == 0, L"Exit during a job ends the program at once");
  }
  Stop(&second);

  // Third start: no registry key at all.
  SetGameFolderValue(nullptr);
  Running third;
  if (Check(Launch(exe, &third), L"program starts without the game's registry key")) {
    CheckText(TextOf(third.item(kGameFolder)), L"", L"no registry key: game folder empty");
    PressDialogButton(third.dialog, kStartStop);
    CheckText(AnswerMessageBox(third.pid(), third.main_window, 10000), L"gameexe.ini のパスを指定して下さい",
              L"no registry key: start asks for the game folder");
    PostMessageW(third.main_window, WM_CLOSE, 0, 0);
    Check(WaitForExit(&third, 10000, &code) && code == 0, L"close box ends the program");
  }
  Stop(&third);

  CheckJapaneseFolders(options);
  CheckGameFolderBeyondMaxPath(options, exe);
}

// The command line's report, UTF-8, one "error: TEXT" or "warning: TEXT"
// a line.
void ReadMessages(const std::wstring& path, Report* report) {
  bool ok = false;
  const auto bytes = ReadWholeFile(path, &ok);
  if (!ok || bytes.empty()) return;
  const int size = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                      text.data(), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.rfind(L"error: ", 0) == 0) report->failures.push_back(line.substr(7));
    if (line.rfind(L"warning: ", 0) == 0) report->warnings.push_back(line.substr(9));
    start = end + 1;
  }
}

DWORD WINAPI Watchdog(void* limit) {
  Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(limit)));
  PrintUtf8(L"FAIL: the checks did not finish in time\n");
  std::fflush(stdout);
  ExitProcess(3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring_view key = argv[i];
    const std::wstring value = argv[i + 1];
    if (key == L"--exe") {
      options.exe = value;
    } else if (key == L"--game") {
      options.game = WithoutBackslash(value);
    } else if (key == L"--work") {
      options.work = WithBackslash(value);
    } else if (key == L"--format") {
      options.format = static_cast<int>(std::wcstol(value.c_str(), nullptr, 0));
    } else if (key == L"--messages") {
      ReadMessages(value, &options.conversion);
    } else if (key == L"--expect-listing") {
      options.expected_listing = value;
    } else if (key == L"--listing-messages") {
      ReadMessages(value, &options.listing);
    } else if (key == L"--expect") {
      options.expected.push_back(value);
    } else if (key == L"--host-folder") {
      options.host_folder = WithBackslash(value);
    } else {
      std::fwprintf(stderr, L"unknown option %ls\n", argv[i]);
      return 2;
    }
  }
  if (options.exe.empty() || options.game.empty() || options.work.empty()) {
    std::fwprintf(stderr, L"usage: tidemark_gui_test --exe T --game G --work W [--format F] [--expect FILE]...\n");
    return 2;
  }
  // Plain "\n" line ends, as the scripts that read the output expect.
  _setmode(_fileno(stdout), _O_BINARY);
  CreateThread(nullptr, 0, Watchdog, reinterpret_cast<void*>(std::uintptr_t{300000}), 0, nullptr);
  RunChecks(options);
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  std::fflush(stdout);
  return g_failed == 0 ? 0 : 1;
}
