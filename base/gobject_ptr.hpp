#pragma once
#include <glib-object.h>

#include <memory>

namespace vorlane {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Owns one reference of a GObject.
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
// Owns a text or block that GLib allocated.
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GUriUnref {
    void operator()(GUri *uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GKeyFileUnref {
    void operator()(GKeyFile *file) const { g_key_file_unref(file); }
};
// Owns one reference of a key file (a settings file's groups and keys).
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileUnref>;

} // namespace vorlane
