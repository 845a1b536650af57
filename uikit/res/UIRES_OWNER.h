#pragma once
// The user of a pack image, as recorded in a pack entry's owner slots. The pack calls
// ForgetPackImage when it closes while the image is still in use: the owner zeroes its copy of
// the record and marks itself "not loaded", without calling back into the pack. XBMP implements
// this; the pack never calls anything else on an owner.
class UIRES_OWNER {
  public:
    virtual void ForgetPackImage() = 0;

  protected:
    ~UIRES_OWNER() = default;
};
