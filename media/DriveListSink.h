#pragma once
// Where a drive scan puts its results. The drive chooser's list widget implements it; screens
// that need only the count and the scan's side effects pass a ThrowAwayDriveList.
#include "media/DetectedDrive.h"

#include <string>

namespace media {

class DriveListSink {
  public:
    virtual ~DriveListSink() = default;
    virtual void ResetDrives() = 0;
    virtual void AddDrive(const std::string& text, const DetectedDrive& drive) = 0;
    virtual void SetCurrentDrive(int index) = 0; // -1: none
    virtual int CurrentDrive() const = 0;        // -1 when none is current
};

// Keeps only the count and the current index.
class ThrowAwayDriveList : public DriveListSink {
  public:
    void ResetDrives() override {
        m_count = 0;
        m_current = -1;
    }
    void AddDrive(const std::string&, const DetectedDrive&) override { ++m_count; }
    void SetCurrentDrive(int index) override { m_current = index; }
    int CurrentDrive() const override { return m_current; }
    int Count() const { return m_count; }

  private:
    int m_count = 0;
    int m_current = -1;
};

} // namespace media
