#pragma once

// What the toolkit's own accessibility interfaces leave out, added once for the whole application.
namespace Accessibility {

// A pop-up menu is announced by the name it was given (its label), with its choice as its value: the toolkit's
// own interface announces the choice as the name on some systems. Safe to call more than once.
void install();

} // namespace Accessibility
