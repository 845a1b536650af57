#pragma once
// The chooser's list widget as the drive scan's sink: one row per drive (letter, label and size)
// and the drive's record kept beside it.
#include <vector>

#include "media/DriveListSink.h"
#include "uikit/widgets/UILIST.h"

class ChooserDriveList : public media::DriveListSink {
  public:
    explicit ChooserDriveList(UILIST& list) : m_list(list) {}

    void ResetDrives() override;
    void AddDrive(const std::string& text, const media::DetectedDrive& drive) override;
    void SetCurrentDrive(int index) override;
    int CurrentDrive() const override;

    int Count() const { return static_cast<int>(m_drives.size()); }
    // "E: [NAVI]  14.83 GB".
    static std::string RowText(const media::DetectedDrive& drive);
    // The record of the current row, or null when none is current.
    const media::DetectedDrive* Current() const;

  private:
    UILIST& m_list;
    std::vector<media::DetectedDrive> m_drives;
};
