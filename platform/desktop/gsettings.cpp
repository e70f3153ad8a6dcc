// GNOME and its relatives (Budgie, MATE, Cinnamon): the background keys of their GSettings
// schema, written through GIO, never through a shell. Budgie's window manager draws the
// background from GNOME's own keys.

#include <gio/gio.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/centred_copy.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/opened_library.h"

namespace {

// GIO and GObject are opened at the first GSettings desktop (platform/opened_library.h); GLib,
// which Qt loads anyway, is linked.
#define MURALO_GIO_FUNCTIONS(X)                                                                    \
    X(g_object_get)                                                                                \
    X(g_object_unref)                                                                              \
    X(g_type_name)                                                                                 \
    X(g_settings_schema_source_get_default)                                                        \
    X(g_settings_schema_source_lookup)                                                             \
    X(g_settings_schema_unref)                                                                     \
    X(g_settings_schema_key_unref)                                                                 \
    X(g_settings_schema_has_key)                                                                   \
    X(g_settings_schema_get_key)                                                                   \
    X(g_settings_schema_key_get_value_type)                                                        \
    X(g_settings_schema_key_range_check)                                                           \
    X(g_settings_is_writable)                                                                      \
    X(g_settings_delay)                                                                            \
    X(g_settings_set_string)                                                                       \
    X(g_settings_revert)                                                                           \
    X(g_settings_apply)                                                                            \
    X(g_settings_sync)                                                                             \
    X(g_settings_new_full)                                                                         \
    X(g_settings_get_string)

MURALO_OPENED_FUNCTIONS(GioFunctions, MURALO_GIO_FUNCTIONS);

constinit OpenedLibrary<GioFunctions> libgio(OpenedLibraryId::Gio, MURALO_GIO_SONAME);

// Once an entry point below has found the library there.
const GioFunctions& gio()
{
    return *libgio.functions();
}

// How a schema names the picture: a file:// URI or a plain file name.
enum class PictureForm { Uri, FileName };

// Which placements the desktop draws as Windows places them. mutter 11 (GNOME Shell 43 and
// Budgie's window manager, seen under the real programs) draws black around a centred or fitted
// picture whatever primary-color says, stretches a small picture's tiles, and stretches a
// spanned one over the screen; its zoom and stretched are Windows' fill and stretch, scaled by an
// area average. MATE and Cinnamon draw their colour and tiles themselves; only span, which each
// desktop spans its own way, is drawn by us for them. A placement the desktop does not draw as
// Windows does is handed over as our drawing of the desktop.
enum class Drawing { Mutter, OwnBackgrounds };

bool drawsAsWindows(Drawing drawing, Placement placement)
{
    switch (placement) {
    case Placement::Stretch:
    case Placement::Fill:
        return true;
    case Placement::Centre:
    case Placement::Tile:
    case Placement::Fit:
        return drawing == Drawing::OwnBackgrounds;
    case Placement::Span:
        return false;
    }
    return false;
}

// The schemas' picture-options for each placement.
const char* pictureOptions(Placement placement)
{
    switch (placement) {
    case Placement::Centre:
        return "centered";
    case Placement::Tile:
        return "wallpaper";
    case Placement::Stretch:
        return "stretched";
    case Placement::Fit:
        return "scaled";
    case Placement::Fill:
        return "zoom";
    case Placement::Span:
        return "spanned";
    }
    return "centered";
}

struct BackgroundSchema {
    const char* id;
    const char* pictureKey;
    PictureForm pictureForm;
    const char* darkPictureKey;  // nullptr where the schema has no dark-style picture
    Drawing drawing;
};

constexpr BackgroundSchema kGnomeSchema{"org.gnome.desktop.background", "picture-uri",
                                        PictureForm::Uri, "picture-uri-dark", Drawing::Mutter};
// Budgie's window manager reads GNOME's keys and draws them itself, as GNOME Shell does.
constexpr BackgroundSchema kBudgieSchema = kGnomeSchema;
constexpr BackgroundSchema kMateSchema{"org.mate.background", "picture-filename",
                                       PictureForm::FileName, nullptr, Drawing::OwnBackgrounds};
constexpr BackgroundSchema kCinnamonSchema{"org.cinnamon.desktop.background", "picture-uri",
                                           PictureForm::Uri, nullptr, Drawing::OwnBackgrounds};

// A key the picture cannot do without refuses the whole change; the colour keys are extras
// that older or trimmed schemas may lack.
enum class Need { Required, Optional };

struct Setting {
    const char* key;
    std::string value;
    Need need;
};

struct GObjectUnref {
    void operator()(gpointer object) const { gio().g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { gio().g_settings_schema_unref(schema); }
};
struct KeyUnref {
    void operator()(GSettingsSchemaKey* key) const { gio().g_settings_schema_key_unref(key); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// Looking the schema up first matters: g_settings_new aborts the process on a missing one.
SchemaPtr installedSchema(const char* id)
{
    GSettingsSchemaSource* source = gio().g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    return SchemaPtr(gio().g_settings_schema_source_lookup(source, id, TRUE));
}

// Without a real store (no dconf), GIO falls back to one in memory that nobody else sees:
// the desktop would never hear of the change.
bool storesForOthers(GSettings* settings)
{
    GObject* backend = nullptr;
    gio().g_object_get(settings, "backend", &backend, nullptr);
    if (!backend)
        return false;
    bool inMemory =
        std::strcmp(gio().g_type_name(G_OBJECT_TYPE(backend)), "GMemorySettingsBackend") == 0;
    gio().g_object_unref(backend);
    return !inMemory;
}

std::optional<std::string> pictureValue(const BackgroundSchema& schema, const std::string& path)
{
    if (schema.pictureForm == PictureForm::FileName)
        return path;
    std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri)
        return std::nullopt;
    return std::string(uri.get());
}

// The file the desktop is handed and how it covers the monitor.
struct Shown {
    std::string path;
    const char* options;
};

// The user's file as it is, with the desktop's own option, unless the desktop would draw it
// otherwise or the monitors need what one picture for all cannot give (a picture of their own,
// one spanned over several): then our drawing of the whole desktop, spread over the monitors'
// bounding box, which is exactly its size. Where no monitor size can be learnt the picture goes
// as it is.
std::optional<Shown> shownPicture(const BackgroundSchema& schema, const WallpaperRequest& request)
{
    Shown asItIs{request.linuxPath, pictureOptions(request.placement)};
    if (!NeedsDrawnDesktop(request) && drawsAsWindows(schema.drawing, request.placement))
        return asItIs;
    if (request.monitors.empty() && !PrimaryMonitorSize())
        return asItIs;
    std::optional<std::string> drawn = WriteDrawnDesktop(request);
    if (!drawn)
        return std::nullopt;
    return Shown{*drawn, "spanned"};
}

std::vector<Setting> backgroundSettings(const BackgroundSchema& schema, std::string picture,
                                        const char* options, const WallpaperRequest& request)
{
    std::vector<Setting> settings;
    if (schema.darkPictureKey)
        settings.push_back({schema.darkPictureKey, picture, Need::Required});
    settings.push_back({schema.pictureKey, std::move(picture), Need::Required});
    settings.push_back({"picture-options", options, Need::Required});
    settings.push_back({"primary-color", ColourText(request.desktopColour), Need::Optional});
    settings.push_back({"color-shading-type", "solid", Need::Optional});
    return settings;
}

bool isStringKey(GSettingsSchema* schema, const char* name)
{
    if (!gio().g_settings_schema_has_key(schema, name))
        return false;
    std::unique_ptr<GSettingsSchemaKey, KeyUnref> key(
        gio().g_settings_schema_get_key(schema, name));
    return g_variant_type_equal(gio().g_settings_schema_key_get_value_type(key.get()),
                                G_VARIANT_TYPE_STRING);
}

// A key can take the value: it holds a string, accepts this one and may be written.
bool accepts(GSettings* settings, GSettingsSchema* schema, const Setting& setting)
{
    if (!isStringKey(schema, setting.key))
        return false;
    std::unique_ptr<GSettingsSchemaKey, KeyUnref> key(
        gio().g_settings_schema_get_key(schema, setting.key));
    GVariant* value = g_variant_ref_sink(g_variant_new_string(setting.value.c_str()));
    bool inRange = gio().g_settings_schema_key_range_check(key.get(), value);
    g_variant_unref(value);
    return inRange && gio().g_settings_is_writable(settings, setting.key);
}

// Checks every key first, so that a refusal changes nothing.
bool keepAcceptedSettings(GSettings* settings, GSettingsSchema* schema,
                          std::vector<Setting>& wanted)
{
    std::vector<Setting> accepted;
    for (Setting& setting : wanted) {
        if (accepts(settings, schema, setting))
            accepted.push_back(std::move(setting));
        else if (setting.need == Need::Required)
            return false;
    }
    wanted = std::move(accepted);
    return true;
}

// Written as one change, so that the desktop redraws once, and flushed to the store before
// we report success.
bool writeSettings(GSettings* settings, const std::vector<Setting>& values)
{
    gio().g_settings_delay(settings);
    bool written = true;
    for (const Setting& setting : values)
        written =
            gio().g_settings_set_string(settings, setting.key, setting.value.c_str()) && written;
    if (!written) {
        gio().g_settings_revert(settings);
        return false;
    }
    gio().g_settings_apply(settings);
    gio().g_settings_sync();
    return true;
}

// What the store holds once the write has gone through, read by a settings object of its own:
// a store that turned the change down (dconf refusing it, a lock set by the administrator)
// gives back the old value, and then the desktop does not show our picture.
bool storeHolds(GSettingsSchema* schema, const std::vector<Setting>& values)
{
    SettingsPtr settings(gio().g_settings_new_full(schema, nullptr, nullptr));
    for (const Setting& setting : values) {
        std::unique_ptr<gchar, GFree> held(
            gio().g_settings_get_string(settings.get(), setting.key));
        if (!held || setting.value != held.get())
            return false;
    }
    return true;
}

class BackgroundSettingsBackend final : public WallpaperBackend {
public:
    explicit BackgroundSettingsBackend(const BackgroundSchema& schema) : schema_(schema) {}

    bool apply(const WallpaperRequest& request) override
    {
        if (!libgio.functions())
            return false;
        SchemaPtr schema = installedSchema(schema_.id);
        if (!schema)
            return false;
        SettingsPtr settings(gio().g_settings_new_full(schema.get(), nullptr, nullptr));
        if (!settings || !storesForOthers(settings.get()))
            return false;
        std::optional<Shown> shown = shownPicture(schema_, request);
        if (!shown || !IsUtf8Text(shown->path))
            return false;
        std::optional<std::string> picture = pictureValue(schema_, shown->path);
        if (!picture)
            return false;
        std::vector<Setting> values =
            backgroundSettings(schema_, std::move(*picture), shown->options, request);
        if (!keepAcceptedSettings(settings.get(), schema.get(), values) ||
            !writeSettings(settings.get(), values) || !storeHolds(schema.get(), values))
            return false;
        RemoveOtherDesktopPictures(shown->path);
        return true;
    }

    bool keepsWallpaperAcrossLogins() const override { return true; }

private:
    const BackgroundSchema& schema_;
};

}  // namespace

// The backend of one GSettings desktop.
WallpaperBackend& GSettingsWallpaperBackend(GSettingsDesktop desktop)
{
    static BackgroundSettingsBackend gnome(kGnomeSchema);
    static BackgroundSettingsBackend budgie(kBudgieSchema);
    static BackgroundSettingsBackend mate(kMateSchema);
    static BackgroundSettingsBackend cinnamon(kCinnamonSchema);
    switch (desktop) {
    case GSettingsDesktop::Budgie:
        return budgie;
    case GSettingsDesktop::Mate:
        return mate;
    case GSettingsDesktop::Cinnamon:
        return cinnamon;
    case GSettingsDesktop::Gnome:
        break;
    }
    return gnome;
}

// Test seam: a string key as the desktop would read it.
std::optional<std::string> ReadDesktopSettingForTesting(const char* schemaId, const char* key)
{
    if (!libgio.functions())
        return std::nullopt;
    SchemaPtr schema = installedSchema(schemaId);
    if (!schema || !isStringKey(schema.get(), key))
        return std::nullopt;
    SettingsPtr settings(gio().g_settings_new_full(schema.get(), nullptr, nullptr));
    std::unique_ptr<gchar, GFree> value(gio().g_settings_get_string(settings.get(), key));
    return std::string(value.get());
}
