// The web-process extension: installs the global `TApp` into every frame of a
// trusted origin and carries its calls to the main window.
#include "base/gobject_ptr.hpp"
#include "channel/bridge_call.hpp"
#include "channel/command_table.hpp"
#include "channel/integer_text.hpp"
#include "channel/mailbox.hpp"
#include "channel/malloc_tuning.hpp"
#include "channel/trusted_origin.hpp"
#include "webext/jsapp_installer.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <webkit2/webkit-web-extension.h>

namespace vorlane {
namespace {

// bridge is built from the mailbox member, not from the argument, so mailbox must be declared
// before bridge: members are initialised in declaration order, and the argument has already been
// moved from.
struct ExtensionState {
    ExtensionState(Mailbox box, TrustedOrigins trusted)
        : mailbox(std::move(box)), origins(std::move(trusted)), bridge(mailbox) {}
    Mailbox mailbox;
    TrustedOrigins origins;
    Bridge bridge;
};

// One per web process, for the life of the process.
ExtensionState *state = nullptr;

// Takes the string's bytes together with their length, so embedded NUL characters survive. A value
// that is not a string gives nothing instead of being converted.
std::optional<std::string> scriptString(JSCValue *value) {
    if (!jsc_value_is_string(value))
        return std::nullopt;
    GBytes *bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto *data = static_cast<const char *>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// Only whole numbers within int32 range pass. 3 gives 3, while 3.5, NaN, Infinity and 2147483648
// give nothing, so no value is ever rounded or wrapped.
std::optional<int32_t> scriptInteger(JSCValue *value) {
    if (!jsc_value_is_number(value))
        return std::nullopt;
    const double number = jsc_value_to_double(value);
    if (!std::isfinite(number) || number != std::trunc(number) || number < INT32_MIN ||
        number > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(number);
}

// The script arguments checked against the command's one parameter; empty
// when they do not fit, and then nothing is sent.
std::optional<BridgeArgument> convert(const Command &command, GPtrArray *args) {
    // A null args array counts as zero arguments. The count must match exactly, so one argument
    // too many or too few sends nothing.
    const guint given = args ? args->len : 0;
    if (given != static_cast<guint>(parameterCount(command.parameter)))
        return std::nullopt;
    BridgeArgument argument;
    if (command.parameter == Parameter::None)
        return argument;
    auto *value = static_cast<JSCValue *>(g_ptr_array_index(args, 0));
    switch (command.parameter) {
    case Parameter::Text:
        argument.text = scriptString(value);
        return argument.text ? std::optional(argument) : std::nullopt;
    case Parameter::Integer:
        argument.number = scriptInteger(value);
        return argument.number ? std::optional(argument) : std::nullopt;
    // The script must pass a string, and parseIntegerText must turn it into a number. A value that
    // is not a string, or text that does not parse, leaves number empty and nothing is sent.
    case Parameter::IntegerText:
        if (auto text = scriptString(value))
            argument.number = parseIntegerText(*text);
        return argument.number ? std::optional(argument) : std::nullopt;
    case Parameter::None:
        break;
    }
    return std::nullopt;
}

// The result holds either an int32 or a string. The string goes through bytes with its length so
// that NUL characters are kept.
JSCValue *toScript(JSCContext *context, const BridgeResult &result) {
    if (const auto *number = std::get_if<int32_t>(&result))
        return jsc_value_new_number(context, *number);
    const auto &text = std::get<std::string>(result);
    GBytes *bytes = g_bytes_new(text.data(), text.size());
    JSCValue *value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

// A native function's data: its command and the page it was installed in,
// freed with the function.
struct NativeCall {
    const Command *command;
    uint32_t page;
};

// The allocation is handed to the script function through release(). freeFunctionData deletes it
// when that function is freed.
gpointer functionData(const Command &command, guint64 page) {
    return std::make_unique<NativeCall>(NativeCall{&command, static_cast<uint32_t>(page)})
        .release();
}

void freeFunctionData(gpointer data) {
    // The temporary unique_ptr deletes the call data at the end of this statement.
    std::unique_ptr<NativeCall>(static_cast<NativeCall *>(data));
}

// Runs for every call from script. It returns undefined when the arguments do not fit or the state
// was never set up. Otherwise it returns the bridge's result for this command and this page's id.
JSCValue *invokeCommand(GPtrArray *args, gpointer data) {
    JSCContext *context = jsc_context_get_current();
    const NativeCall &call = *static_cast<const NativeCall *>(data);
    const Command &command = *call.command;
    auto argument = convert(command, args);
    if (!argument || !state)
        return jsc_value_new_undefined(context);
    return toScript(context, state->bridge.call(command, *argument, call.page));
}

template <size_t N>
void install(JSCContext *context, const std::array<Command, N> &commands,
             std::string_view globalName, guint64 page) {
    // Each array unrefs its values when it is released at the end of install.
    GPtrArray *natives = g_ptr_array_new_with_free_func(g_object_unref);
    GPtrArray *names = g_ptr_array_new_with_free_func(g_object_unref);
    for (const Command &command : commands) {
        const std::string name(command.name);
        g_ptr_array_add(natives, jsc_value_new_function_variadic(context, name.c_str(),
                                                                 G_CALLBACK(invokeCommand),
                                                                 functionData(command, page),
                                                                 freeFunctionData, JSC_TYPE_VALUE));
        g_ptr_array_add(names, jsc_value_new_string(context, name.c_str()));
    }
    // Evaluating the installer source yields the installer function itself, which is then called
    // with the natives, their names and the global's name.
    GObjectPtr<JSCValue> installer(
        jsc_context_evaluate_with_source_uri(context, kJsAppInstaller, -1, "vorlane:jsapp", 1));
    GObjectPtr<JSCValue> nativeArray(jsc_value_new_array_from_garray(context, natives));
    GObjectPtr<JSCValue> nameArray(jsc_value_new_array_from_garray(context, names));
    GObjectPtr<JSCValue> global(jsc_value_new_string(context, std::string(globalName).c_str()));
    JSCValue *params[] = {nativeArray.get(), nameArray.get(), global.get()};
    // The call's result is dropped at once. If the evaluation fails, or the call throws, the frame
    // is left without the global.
    if (installer && jsc_value_is_function(installer.get()))
        GObjectPtr<JSCValue>(jsc_value_function_callv(installer.get(), 3, params));
    // Clears any exception so it is not left pending in the frame's context.
    jsc_context_clear_exception(context);
    g_ptr_array_unref(natives);
    g_ptr_array_unref(names);
}

// A frame of a trusted page inside a page that is not (a local file that
// frames the bundle, say) would hand the bridge to that page.
bool trustedAsPlaced(WebKitWebPage *page, WebKitFrame *frame) {
    // A frame with no URI, or one the origin list rejects, gets nothing. A main frame that passes
    // is enough, but a subframe also needs the page's top URI to pass.
    const char *uri = webkit_frame_get_uri(frame);
    if (!uri || !state->origins.allows(uri))
        return false;
    if (webkit_frame_is_main_frame(frame))
        return true;
    const char *topUri = webkit_web_page_get_uri(page); // the main frame's document
    return topUri && state->origins.allows(topUri);
}

// A frame sandboxed without allow-same-origin runs with an opaque origin,
// which may not even read its cookies: it is not the trusted page.
bool hasOwnOrigin(JSCContext *context) {
    constexpr const char *kProbe = "(function () { try { void document.cookie; return true; } "
                                   "catch (e) { return false; } })()";
    GObjectPtr<JSCValue> result(jsc_context_evaluate(context, kProbe, -1));
    // A failed evaluation counts the same as a thrown exception: the frame is treated as not
    // having its own origin.
    const bool own = result && jsc_value_to_boolean(result.get());
    jsc_context_clear_exception(context);
    return own;
}

void onWindowObjectCleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame,
                           gpointer) {
    // This fires each time a frame gets a new global object, so the globals are installed again
    // after every navigation.
    if (!state || !trustedAsPlaced(page, frame))
        return;
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    if (!hasOwnOrigin(context.get()))
        return;
    // Each function installed below carries this page id, and invokeCommand passes it on to the
    // bridge.
    const guint64 id = webkit_web_page_get_id(page);
    install(context.get(), kCommands, "TApp", id);
    // The local store is the program's own: the maker's site does not get it.
    if (state->origins.isBundlePage(webkit_frame_get_uri(frame))) {
        install(context.get(), kStoreCommands, kStoreGlobal, id);
        install(context.get(), kDealCommands, kDealGlobal, id);
    }
}

} // namespace
} // namespace vorlane

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension *, const GVariant *userData) {
    using namespace vorlane;
    const gchar *bundle = "";
    const gchar *site = "";
    if (userData && g_variant_is_of_type(const_cast<GVariant *>(userData), G_VARIANT_TYPE("(ss)")))
        g_variant_get(const_cast<GVariant *>(userData), "(&s&s)", &bundle, &site);
    // Without a mailbox, state stays null and no signal is connected, so no frame ever gets the
    // globals.
    auto mailbox = Mailbox::open();
    if (!mailbox)
        return;
    // Called only once a mailbox has opened.
    keepFreedMemoryForReuse();
    // A function-local static lives until the process exits and is initialised only on the first
    // call, which matches the lifetime noted for state.
    static ExtensionState instance(std::move(*mailbox), TrustedOrigins(bundle, site));
    state = &instance;
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(onWindowObjectCleared), nullptr);
}
