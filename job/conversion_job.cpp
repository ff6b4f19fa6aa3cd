#include "job/conversion_job.h"

#include <optional>

#include "image/image_database.h"
#include "image/image_workers.h"
#include "job/texts.h"
#include "job/worker_pool.h"
#include "scenario/scenario_database.h"

namespace job {
namespace {

// The inputs locked while a job runs, in the order they are locked and
// unlocked. The start/stop button stays enabled so the user can stop.
constexpr Control kInputs[] = {Control::kGameFolder, Control::kOutputFolder, Control::kGameBrowse,
                               Control::kOutputBrowse, Control::kFormatList, Control::kModeList};

}  // namespace

void RunConversionJob(ConversionSettings& settings, Host& host) {
  host.SetCursor(Cursor::kWait);
  for (Control c : kInputs) host.EnableControl(c, false);
  host.SetControlText(Control::kStartStop, text::kStopButton);

  switch (settings.conversion_mode) {
    case kModeAll: {
      // The pictures do not depend on the scenario, so with more than one
      // thread their conversion starts now, on the threads the scenario
      // build leaves free (its items go first: the job waits for them
      // now, for the pictures only later); the image build then takes the
      // pictures in table order.
      BuildPool pool(settings, nullptr);
      std::optional<image::ImageWorkers> pictures;
      if (pool.get()) pictures.emplace(settings, *pool.get());
      scenario::BuildScenarioDatabase(settings, host, 500, 0, pool.get());
      // The pictures are the last batch the pool gets.
      if (pool.get()) pool.get()->Close();
      // Runs even after a cancel: its first poll stops it before any image.
      image::BuildImageDatabase(settings, host, 500, 500, pictures ? &*pictures : nullptr);
      break;
    }
    case kModeScenarioOnly:
      scenario::BuildScenarioDatabase(settings, host, 1000, 0);
      break;
    case kModeImagesOnly:
      image::BuildImageDatabase(settings, host, 1000, 0);
      break;
    default:
      break;
  }

  // Chosen by the cancel flag alone: a build that reported a failure of its
  // own has already said so in its own message.
  host.ShowMessage(MessageKind::kClosing,
                   settings.cancel.load() ? text::kConversionCancelled : text::kConversionFinished);

  for (Control c : kInputs) host.EnableControl(c, true);
  host.SetControlText(Control::kStartStop, text::kStartButton);
  host.SetCursor(Cursor::kArrow);
  settings.running.store(0);
  settings.cancel.store(0);
}

}  // namespace job
