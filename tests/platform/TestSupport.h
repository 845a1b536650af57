#pragma once
// The platform tests' world: temporary folders, and the volume sources every test starts with.
#include "tests/support/TempFolder.h"

namespace platform_test {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Puts back the volume sources every test starts with (only "/" mounted, nothing declared).
void RestoreTestVolumes();

} // namespace platform_test
