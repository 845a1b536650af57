#pragma once
// The few calls a safe removal makes to udisks2 on the system bus. Each client opens a
// connection of its own (closed with it), so no process-wide bus is kept and the bus address is
// read afresh ($DBUS_SYSTEM_BUS_ADDRESS, else the system's socket).
#include "EjectRules.h"

#include <memory>
#include <string>

namespace platform::detail {

// A failed call: the D-Bus error name (empty when the bus itself could not be reached) and the
// text that came with it.
struct UdisksError {
    std::string name;
    std::string message;
};

class UdisksClient {
  public:
    UdisksClient();
    ~UdisksClient();
    UdisksClient(const UdisksClient&) = delete;
    UdisksClient& operator=(const UdisksClient&) = delete;

    // False (with *error) when the system bus cannot be reached.
    bool Connect(UdisksError* error);
    // Every block device and drive udisks2 manages.
    bool ReadObjects(UdisksView* view, UdisksError* error);
    bool Unmount(const std::string& blockObject, UdisksError* error);
    bool PowerOff(const std::string& driveObject, UdisksError* error);

  private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace platform::detail
