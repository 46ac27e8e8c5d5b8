#pragma once

#include "TestSupport.h"

// Helpers only the application's tests need.
namespace TestSupport {

QString installerBinary(); // the built program

} // namespace TestSupport
