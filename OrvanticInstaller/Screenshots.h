#pragma once

#include "Config/Lang.h"

#include <QString>

#include <functional>

class WizardView;

// The screenshot mode: renders every page of the real wizard with fixed sample data into PNG files, without a
// display and without running any script.
namespace Screenshots {

// One shot: its name (the file is "<lang>-<name>.png").
const QStringList& shotNames();

// The 12 sample log lines of the progress shot.
QStringList sampleLog(Lang lang);

// Renders the 13 shots into dir (created with its parents), printing each file's full path on its own line.
// Every failure only means a missing file; the answer is always 0.
int run(const QString& dir, Lang lang);

// The same, calling inspect with each shot's name and the window right before it is captured.
using Inspect = std::function<void(const QString& shot, WizardView& view)>;
int run(const QString& dir, Lang lang, const Inspect& inspect);

} // namespace Screenshots
