#pragma once
// Path translation between the program's Windows-form paths ("E:\\a\\b", "\\rel") and the host.
// Every path that reaches a platform call goes through ToNativePath; nothing above the platform
// layer knows where a drive letter is mounted.
#include <string>
#include <string_view>

namespace platform {

// "X:\\a\\b" → "<mount point of X>/a/b"; in any other path every '\\' becomes '/'.
// A letter without a mounted volume maps to "": every file call on it fails, and nothing is
// ever created in a volume's place (a card pulled out must not become a folder on the system disk).
std::string ToNativePath(std::string_view path);

// The inverse, for paths handed back to the program: a host path under a lettered volume
// becomes "X:\\…" (the longest matching mount point wins); '/' becomes '\\'.
std::string ToProgramPath(std::string_view nativePath);

// The drive root ("E:\\") of a path. For "X:…" forms it is "X:\\"; for a host path it is the
// letter of the volume that holds it. Empty when no volume holds it.
std::string DriveRootOf(std::string_view path);

// The folder of the running program, in program form, without a trailing separator.
std::string ProgramFolder();

// A program installed for the whole system has a file of this name in its folder (the package
// puts it there). That folder then belongs to the package manager: nothing of the program writes
// into it, and the program does not replace itself.
inline constexpr const char* kSystemInstallMarker = "system-install";
bool InstalledForSystem(std::string_view programFolder);

// Where the program writes its own files (debug logs, Save, the default Download folder), in
// program form: the program folder itself, or the user's data folder when the program is
// installed for the system.
std::string WritableFolder();

// The user's configuration, data and runtime folders (XDG), host form.
std::string ConfigFolder();  // $XDG_CONFIG_HOME/MirevoQRNB (default ~/.config/MirevoQRNB)
std::string DataFolder();    // $XDG_DATA_HOME/MirevoQRNB (default ~/.local/share/MirevoQRNB)
std::string RuntimeFolder(); // $XDG_RUNTIME_DIR, else /tmp/mirevoqrnb-<uid>

// Makes `folder` (host form) when it is missing, as a folder only this user can enter, and tells
// whether it is one: a real folder (no link), owned by this user, without rights for group or
// others. An existing folder is never changed: one we did not make may be shared on purpose.
bool EnsurePrivateFolder(const std::string& folder);
// Our own folder for sockets and locks: RuntimeFolder()/MirevoQRNB (without $XDG_RUNTIME_DIR the
// fallback runtime folder itself, which is ours). Made when missing; empty when it is not
// private (EnsurePrivateFolder).
std::string PrivateRuntimeFolder();
// Where the locks every user and login share are kept: $MIREVO_LOCK_DIR when set (tests, unusual
// systems), else /run/lock, else /tmp.
std::string SharedLockFolder();

} // namespace platform
