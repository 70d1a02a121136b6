// taravelle-question: the start-up question as a desktop dialog.
// Runs as a short-lived process of its own so the demo never loads GTK.
// Exit status: 0 for Yes, 1 for No (Escape or closing the box included),
// 2 when no dialog can be shown.
#include <gtk/gtk.h>

#include "helper_protocol/helper_protocol.h"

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
} // namespace

int main(int argc, char** argv)
{
    gtk_disable_setlocale(); // keep the C locale: English buttons, Alt+Y and Alt+N
    if (!gtk_init_check(&argc, &argv))
        return questionExitUnavailable;

    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_YES_NO, "%s", questionText);
    gtk_window_set_title(GTK_WINDOW(dialog), questionCaption);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    // A message dialog shows no icon by default; give it the question mark.
    GtkWidget* icon = questionIcon(dialog);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
#pragma GCC diagnostic pop
    gtk_widget_show(icon);

    // Yes is the default button, as in a Windows yes/no box: Enter answers Yes.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES));

    g_signal_connect(dialog, "key-press-event", G_CALLBACK(answerKey), nullptr);

    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    return response == GTK_RESPONSE_YES ? questionExitYes : questionExitNo;
}
