#pragma once
// Watching for a medium from a screen's periodic tick: a scan with a throw-away list, compared with
// the previous count. When the count goes from zero to one or more, the medium's records are read
// at once. User-interface thread only.
namespace media {

struct MediaWatchResult {
    int before = 0;
    int after = 0;
    bool changed = false;            // the count differs (the update screen's drives-changed mark)
    bool arrived = false;            // from zero to one or more
    bool gone = false;               // from one or more to zero
    bool firmwareRead = false;       // arrived, and the medium's firmware record was read
    bool selectedFromMedium = false; // … and it named a catalogue vehicle
};

class MediaWatch {
  public:
    // `initialCount`: the count the screen saw when it opened (-1: take the first tick as the start).
    explicit MediaWatch(int initialCount = -1) : m_count(initialCount) {}
    MediaWatchResult Tick();
    int Count() const { return m_count; }

  private:
    int m_count;
};

} // namespace media
