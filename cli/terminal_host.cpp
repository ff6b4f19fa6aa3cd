/*
 * Shows a job's progress and messages on a stdio stream. In interactive mode a status text redraws
 * one bar line in place; otherwise only phase names and percent steps are printed, each on its own
 * line. Messages erase the bar first, and the next status text draws it again.
 */
#include "cli/terminal_host.h"

#include "cli/cp932.h"
#include "job/texts.h"

namespace cli {
namespace {

// Status texts that name a phase rather than an item; the plain (non
// terminal) progress output prints each of them on a line of its own.
bool IsPhaseText(std::string_view text) {
  return text == "extract..." || text == "pass1 end" || text == "pass2&3 end" || text == "output PDB";
}

}  // namespace

void TerminalHost::SetControlText(job::Control control, std::string_view text) {
  switch (control) {
    case job::Control::kStatus:
      item_ = Cp932ToUtf8(text);
      if (interactive_) {
        DrawBar();
      } else if (IsPhaseText(text)) {
        std::fprintf(out_, "%s %s\n", percent_text_.c_str(), item_.c_str());
      }
      break;
    case job::Control::kPercent:
      percent_text_ = std::string(text);
      // Uses the number from SetProgressPosition, not the text, so the position has to be set
      // first. Going from 39 to 40 changes the quotient from 3 to 4 and prints a line; the initial
      // -1 lets the first text through.
      if (!interactive_ && percent_ / 10 != last_plain_decile_) {
        last_plain_decile_ = percent_ / 10;
        std::fprintf(out_, "%s\n", percent_text_.c_str());
      }
      break;
    default:
      break;  // buttons and inputs have no terminal counterpart
  }
}

void TerminalHost::DrawBar() {
  constexpr int kWidth = 30;
  // At 50 percent 15 of the 30 cells are filled. The position must stay within 0 to 100, or one of
  // the two lengths turns negative before its cast.
  const int filled = percent_ * kWidth / 100;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '-');
  std::fprintf(out_, "\r\x1b[K[%s] %6s %s", bar.c_str(), percent_text_.c_str(), item_.c_str());
  std::fflush(out_);
  bar_shown_ = true;
}

void TerminalHost::ClearBar() {
  if (bar_shown_) {
    std::fprintf(out_, "\r\x1b[K");
    bar_shown_ = false;
  }
}

void TerminalHost::PrintLine(std::string_view prefix, std::string_view cp932_text) {
  ClearBar();
  std::fprintf(out_, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), Cp932ToUtf8(cp932_text).c_str());
  std::fflush(out_);
}

void TerminalHost::ShowMessage(job::MessageKind kind, std::string_view text) {
  switch (kind) {
    case job::MessageKind::kClosing:
      // Compared before conversion to UTF-8, in the encoding the job passes.
      cancelled_ = text == job::text::kConversionCancelled;
      PrintLine("", text);
      break;
    case job::MessageKind::kWarning:
      PrintLine("warning: ", text);
      break;
    case job::MessageKind::kFailure:
      failure_reported_ = true;
      PrintLine("error: ", text);
      break;
  }
}

void TerminalHost::Notice(std::string_view text) { PrintLine("warning: ", text); }

}  // namespace cli
