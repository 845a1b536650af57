#pragma once
// One visible row of a list: a button whose label is the text of the entry it shows.
#include "uikit/widgets/UIBTN.h"

class UILISTITEM : public UIBTN {
  public:
    int Entry() const { return m_entry; } // index of the entry shown, −1 for an empty row
    void SetEntry(int entry) { m_entry = entry; }

  private:
    int m_entry = -1;
};
