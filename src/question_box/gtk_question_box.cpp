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
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-question", GTK_ICON_SIZE_DIALOG);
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
