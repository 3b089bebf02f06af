#pragma once
#include "shell/resize_bands.hpp"

#include <gdk/gdk.h>

namespace vorlane {

// The window manager's resize edge for a band of a frameless window; false
// for the client area and outside.
inline bool edgeOf(WindowArea area, GdkWindowEdge &edge) {
    switch (area) {
    case WindowArea::Left:
        edge = GDK_WINDOW_EDGE_WEST;
        return true;
    case WindowArea::Right:
        edge = GDK_WINDOW_EDGE_EAST;
        return true;
    case WindowArea::Top:
        edge = GDK_WINDOW_EDGE_NORTH;
        return true;
    case WindowArea::Bottom:
        edge = GDK_WINDOW_EDGE_SOUTH;
        return true;
    case WindowArea::TopLeft:
        edge = GDK_WINDOW_EDGE_NORTH_WEST;
        return true;
    case WindowArea::TopRight:
        edge = GDK_WINDOW_EDGE_NORTH_EAST;
        return true;
    case WindowArea::BottomLeft:
        edge = GDK_WINDOW_EDGE_SOUTH_WEST;
        return true;
    case WindowArea::BottomRight:
        edge = GDK_WINDOW_EDGE_SOUTH_EAST;
        return true;
    default:
        return false;
    }
}

} // namespace vorlane
