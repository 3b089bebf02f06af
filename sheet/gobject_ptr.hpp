/*
 * Deleters that let std::unique_ptr drop one GObject reference or free a GError when it goes out
 * of scope.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace vorlane::sheet {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference of a GObject.
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace vorlane::sheet
