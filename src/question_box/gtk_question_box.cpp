// taravelle-question: the start-up question as a desktop dialog.
// Runs as a short-lived process of its own so the demo never loads GTK.
// Exit status: 0 for Yes, 1 for No (Escape or closing the box included),
// 2 when no dialog can be shown.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "app/window_icon.h"
#include "helper_protocol/helper_protocol.h"
#include "question_box/session_bus.h"

namespace {
// Answers at once from the keyboard. A button activated by a key stays
// pressed for a quarter of a second before it answers; the demo should not
// wait for that. Alt+Y and Alt+N answer their button, Enter the button
// with the focus (Yes unless the user moved it).
gboolean answerKey(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    GtkDialog* dialog = GTK_DIALOG(widget);
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    switch (event->keyval) {
    case GDK_KEY_y:
    case GDK_KEY_Y:
        if (!alt)
            return FALSE;
        gtk_dialog_response(dialog, GTK_RESPONSE_YES);
        return TRUE;
    case GDK_KEY_n:
    case GDK_KEY_N:
        if (!alt)
            return FALSE;
        gtk_dialog_response(dialog, GTK_RESPONSE_NO);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
        const gint response = focus != nullptr ? gtk_dialog_get_response_for_widget(dialog, focus)
                                               : GTK_RESPONSE_NONE;
        gtk_dialog_response(dialog, response == GTK_RESPONSE_NONE ? GTK_RESPONSE_YES : response);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The question's blue (Tango's sky blue, as in the full-colour icons).
constexpr GdkRGBA questionBlue = {0x34 / 255.0, 0x65 / 255.0, 0xa4 / 255.0, 1.0};

// The theme's icon `name` for `size` (logical pixels) at `scale`, a
// symbolic one in the question's blue; null when the theme has none that
// large. A theme without the icon can still find a small one (GTK's own
// 16-pixel question mark), which would be drawn as small; a larger one is
// scaled down.
cairo_surface_t* themeIcon(GtkIconTheme* theme, const char* name, int size, int scale)
{
    GtkIconInfo* info =
        gtk_icon_theme_lookup_icon_for_scale(theme, name, size, scale, GtkIconLookupFlags(0));
    if (info == nullptr)
        return nullptr;
    GdkPixbuf* pixbuf = gtk_icon_info_load_symbolic(info, &questionBlue, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
    g_object_unref(info);
    if (pixbuf == nullptr)
        return nullptr;
    const int pixels = size * scale;
    cairo_surface_t* surface = nullptr;
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    if (width >= pixels && height >= pixels) {
        if (width > pixels || height > pixels) {
            GdkPixbuf* sized = gdk_pixbuf_scale_simple(pixbuf, pixels, pixels, GDK_INTERP_BILINEAR);
            g_object_unref(pixbuf);
            pixbuf = sized;
        }
        surface = gdk_cairo_surface_create_from_pixbuf(pixbuf, scale, nullptr);
    }
    g_object_unref(pixbuf);
    return surface;
}

// The program's own question mark, `size` logical pixels square at
// `scale`: a blue disc with a white question mark.
cairo_surface_t* drawnQuestionIcon(int size, int scale)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size * scale, size * scale);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    const double c = size / 2.0, unit = size / 48.0;
    gdk_cairo_set_source_rgba(cr, &questionBlue);
    cairo_arc(cr, c, c, c, 0, 2 * G_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5.5 * unit);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The hook, then the stem down to just above the dot.
    cairo_arc(cr, c, 18 * unit, 7 * unit, G_PI, 2.25 * G_PI);
    cairo_line_to(cr, c, 26 * unit);
    cairo_line_to(cr, c, 29 * unit);
    cairo_stroke(cr);
    cairo_arc(cr, c, 36.5 * unit, 3.5 * unit, 0, 2 * G_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

// The question icon at dialog size, whatever the icon theme holds: its
// full-colour dialog-question (Debian 12's Adwaita, or AdwaitaLegacy),
// else its symbolic one (Adwaita 46 and later alone), else the program's
// own.
GtkWidget* questionIcon(GtkWidget* dialog)
{
    int size = 48;
    gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &size, nullptr);
    const int scale = gtk_widget_get_scale_factor(dialog);
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    cairo_surface_t* surface = themeIcon(theme, "dialog-question", size, scale);
    if (surface == nullptr)
        surface = themeIcon(theme, "dialog-question-symbolic", size, scale);
    if (surface == nullptr)
        surface = drawnQuestionIcon(size, scale);
    GtkWidget* image = gtk_image_new_from_surface(surface);
    cairo_surface_destroy(surface);
    atk_object_set_name(gtk_widget_get_accessible(image), "Question");
    return image;
}

// The program's own icon, the cube, at every size it comes in.
GList* programIcons()
{
    GList* icons = nullptr;
    for (unsigned long at = 0; at + 2 <= windowIconLength;) {
        const int width = static_cast<int>(windowIcon[at]);
        const int height = static_cast<int>(windowIcon[at + 1]);
        at += 2;
        GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
        guchar* row = gdk_pixbuf_get_pixels(icon);
        for (int y = 0; y < height; ++y, row += gdk_pixbuf_get_rowstride(icon)) {
            for (int x = 0; x < width; ++x, ++at) {
                const unsigned long argb = windowIcon[at];
                guchar* p = row + 4 * x;
                p[0] = static_cast<guchar>(argb >> 16);
                p[1] = static_cast<guchar>(argb >> 8);
                p[2] = static_cast<guchar>(argb);
                p[3] = static_cast<guchar>(argb >> 24);
            }
        }
        icons = g_list_append(icons, icon);
    }
    return icons;
}

// Keeps the answer (closing the box is one too) and ends the box's loop.
void answered(GtkDialog*, gint response, gpointer answer)
{
    *static_cast<gint*>(answer) = response;
    gtk_main_quit();
}

// On a Wayland desktop the box names itself by the desktop entry's id, as
// its class does on X11.
void nameOnWayland(GtkWidget* dialog, gpointer)
{
#ifdef GDK_WINDOWING_WAYLAND
    GdkWindow* window = gtk_widget_get_window(dialog);
    if (GDK_IS_WAYLAND_WINDOW(window))
        gdk_wayland_window_set_application_id(window, TARAVELLE_APP_ID);
#else
    (void)dialog;
#endif
}
} // namespace

int main(int argc, char** argv)
{
    gtk_disable_setlocale(); // keep the C locale: English buttons, Alt+Y and Alt+N
    // The accessibility bridge is handed the accessibility bus found in
    // time; with none it stays off, as it would wait on a bus that never
    // answers, or start one that outlives the box. Nothing else in the box
    // needs the session bus, which may not answer a second connection: it
    // is shut off.
    if (gchar* bus = answeringAccessibilityBus()) {
        g_setenv("AT_SPI_BUS_ADDRESS", bus, TRUE);
        g_free(bus);
    } else {
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
    }
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    if (!gtk_init_check(&argc, &argv))
        return questionExitUnavailable;
    // The box is the program's: task lists show its desktop entry and icon.
    gdk_set_program_class(TARAVELLE_APP_ID); // after the toolkit has set its own
    GList* icons = programIcons();
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);

    // While it is up the box is the program's only window: an ordinary
    // one that task bars and pagers list, modal for nothing.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_YES_NO, "%s", questionText);
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_title(GTK_WINDOW(dialog), questionCaption);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    // A message dialog shows no icon by default; give it the question mark.
    GtkWidget* icon = questionIcon(dialog);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
#pragma GCC diagnostic pop
    gtk_widget_show(icon);

    // Yes is the default button, as in a Windows yes/no box: Enter answers
    // Yes. It is drawn as the suggested answer and shows that it has the
    // focus from the start, not only once Tab is pressed.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_style_context_add_class(gtk_widget_get_style_context(yes),
                                GTK_STYLE_CLASS_SUGGESTED_ACTION);
    gtk_widget_grab_focus(yes);
    gtk_window_set_focus_visible(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "realize", G_CALLBACK(nameOnWayland), nullptr);

    g_signal_connect(dialog, "key-press-event", G_CALLBACK(answerKey), nullptr);

    // gtk_dialog_run would make the box modal.
    gint response = GTK_RESPONSE_NONE;
    g_signal_connect(dialog, "response", G_CALLBACK(answered), &response);
    gtk_widget_show(dialog);
    gtk_main();
    return response == GTK_RESPONSE_YES ? questionExitYes : questionExitNo;
}
