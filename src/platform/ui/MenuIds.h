#pragma once

// The toolkit's menus assert on item ids of 32767 and above, where the program's commands lie.
// Menus carry such a command under a shifted id, and the handler shifts it back; ids below the
// band pass unchanged. Texts of a menu are looked up by the real command id.

namespace platform
{

inline constexpr int kMenuIdBandStart = 20000;
inline constexpr int kMenuIdLimit = 32767;
inline constexpr int kMenuIdShift = kMenuIdLimit - kMenuIdBandStart;

// The id a menu item takes for a command.
constexpr int ToMenuId(int command)
{
    return command >= kMenuIdLimit && command < kMenuIdLimit + kMenuIdShift ? command - kMenuIdShift
                                                                            : command;
}

// The command of a menu item's id.
constexpr int FromMenuId(int id)
{
    return id >= kMenuIdBandStart && id < kMenuIdLimit ? id + kMenuIdShift : id;
}

} // namespace platform
