/*
 * Returns the program path that the build defines as ORVANTIC_BIN.
 */
#include "AppTestSupport.h"

namespace TestSupport {

QString installerBinary() {
    return QStringLiteral(ORVANTIC_BIN);
}

} // namespace TestSupport
