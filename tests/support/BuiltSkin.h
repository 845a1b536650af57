#pragma once
// The built pack and font (BuiltPack) with the screens' shared images decoded from it.
#include "screens/CommonSkin.h"
#include "tests/support/BuiltPack.h"

namespace testsupport {

class BuiltSkin : public BuiltPack {
  public:
    BuiltSkin() { skinned = packed && app::LoadCommonSkin(); }
    ~BuiltSkin() { app::ReleaseCommonSkin(); }

    bool skinned = false; // the pack opened and every shared image decoded
};

} // namespace testsupport
