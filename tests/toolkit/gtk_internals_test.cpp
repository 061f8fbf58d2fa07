// What the program does with GTK's private parts (toolkit/gtk_internals)
// still holds for the GTK it runs on: these fail when GTK changes under
// them.

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "tests/support/main_loop.h"
#include "toolkit/gtk_internals.h"

namespace tarvenna::testing {
namespace {

// GTK's file chooser keeps its state in the settings object made for it:
// one shown and closed writes its size there, and nothing into the
// settings store GTK would otherwise open (the tests' is in memory too,
// so the object written to is told apart by being the program's).
TEST(GtkInternals, TheFileChooserKeepsItsStateInTheSettingsMadeForIt) {
  toolkit::KeepFileChooserStateInMemory();
  GSettings* kept = toolkit::FileChooserSettings();
  ASSERT_NE(kept, nullptr);
  int width = 0, height = 0;
  g_settings_get(kept, "window-size", "(ii)", &width, &height);
  ASSERT_EQ(width, -1) << "the settings were written before any chooser was shown";

  GtkWidget* chooser = gtk_file_chooser_dialog_new("", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, nullptr);
  gtk_window_set_default_size(GTK_WINDOW(chooser), 500, 400);
  gtk_widget_show(chooser);
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(chooser); }));
  gtk_widget_hide(chooser);
  // GTK writes the chooser's state as it goes, into the object it holds,
  // which applies what it was told at once (it was made to wait).
  g_settings_apply(kept);
  g_settings_get(kept, "window-size", "(ii)", &width, &height);
  EXPECT_GT(width, 0) << "GTK did not keep the chooser's size in the settings made for it";
  EXPECT_GT(height, 0);
  gtk_widget_destroy(chooser);
}

// The dialog GTK shows for a native chooser is found among the top-level
// windows, and it reads its folder into a list of files after it is shown
// (no turn of the main loop has let it yet) and before long.
TEST(GtkInternals, ANativeChoosersDialogIsFoundAndTellsWhenItHasReadItsFolder) {
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(parent);
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("", GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), g_get_home_dir());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  GtkWidget* dialog = toolkit::DialogOfNativeChooser(GTK_WINDOW(parent));
  ASSERT_NE(dialog, nullptr) << "no dialog of the chooser among the top-level windows";
  EXPECT_TRUE(GTK_IS_FILE_CHOOSER_DIALOG(dialog));
  EXPECT_TRUE(toolkit::ChooserStillReading(dialog)) << "no list of files waiting for its folder";
  EXPECT_TRUE(RunUntil([&] { return !toolkit::ChooserStillReading(dialog); })) << "the folder was never read";
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
  g_object_unref(chooser);
  gtk_widget_destroy(parent);
}

}  // namespace
}  // namespace tarvenna::testing
