// The patchbay's menu bar: 'MBAR' MBAR_Standard and its menus, each item with the command it sends.
#pragma once

#include "PPTypes.h"

inline constexpr ResIDT MBAR_Standard = 128;
inline constexpr ResIDT MENU_Application = 128;
inline constexpr ResIDT MENU_File = 129;
inline constexpr ResIDT MENU_Network = 130;
inline constexpr ResIDT MENU_View = 131;
inline constexpr ResIDT MENU_Device = 132;

// False when a menu's text cannot be kept in Mac Roman.
bool RegisterRoutaMenus();
