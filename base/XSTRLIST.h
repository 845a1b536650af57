#pragma once
// A growable list of equal-sized records, copied in by value.
#include <cstddef>
#include <memory>
#include <vector>

class XSTRLIST {
  public:
    using ReleaseFn = void (*)(void* record);

    XSTRLIST() = default;
    ~XSTRLIST() { Free(); }
    XSTRLIST(const XSTRLIST&) = delete;
    XSTRLIST& operator=(const XSTRLIST&) = delete;

    int Init(size_t recordSize, size_t growth = 100);
    int Add(const void* data);  // copies exactly the record size; 0 when it cannot grow
    void* Get(int index) const; // null outside 0 … Count() − 1
    int Count() const { return static_cast<int>(m_used); }
    void Clear() { m_used = 0; }
    void Free();
    void SetRelease(ReleaseFn release) { m_release = release; }

  private:
    size_t m_recordSize = 0;
    size_t m_growth = 100;
    size_t m_used = 0;
    std::vector<std::unique_ptr<unsigned char[]>> m_records;
    ReleaseFn m_release = nullptr;
};
