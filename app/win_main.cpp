// Entry of tidemark.exe.
#include <windows.h>

#include "app/main_window.h"
#include "app/program.h"

namespace app {

Program& TheProgram() {
  static Program program;
  return program;
}

}  // namespace app

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  app::Program& program = app::TheProgram();
  program.instance = instance;
  if (!app::CreateMainWindow(instance)) return 0;

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The dialog's own handling gives Tab between its controls, Enter for
    // the start/stop button and Esc as its cancel command.
    if (program.main_dialog && IsDialogMessageW(program.main_dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // A job still running is not waited for. Ending the process here stops
  // the worker before any static object it uses is destroyed; returning
  // would run those destructors while the worker still reads them.
  if (program.settings.running.load()) ExitProcess(0);
  return 0;
}
