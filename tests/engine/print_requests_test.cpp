// A page opens the print dialog only from the user's click, once per
// click; the dialog holds no window, and printing from it prints the page.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_engine.h"
#include "tests/support/browsing.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/http_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/widgets.h"

namespace tarvenna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RunUntil;
using testing::Shows;
using window::BrowserWindow;

using testing::Page;

using testing::kCover;

// Counts every print dialog that comes on screen and what the pages ask to
// print. Should a dialog run a loop of its own, the count goes on inside
// it, and the dialog is cancelled there so that the test can go on.
class PrintWatch {
 public:
  explicit PrintWatch(bool cancel_modal_dialogs = true) : cancel_(cancel_modal_dialogs) {
    g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
    map_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    print_ = g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW);
    map_hook_ = g_signal_add_emission_hook(map_, 0, Mapped, this, nullptr);
    print_hook_ = g_signal_add_emission_hook(print_, 0, Asked, this, nullptr);
  }
  ~PrintWatch() {
    g_signal_remove_emission_hook(map_, map_hook_);
    g_signal_remove_emission_hook(print_, print_hook_);
  }
  PrintWatch(const PrintWatch&) = delete;
  PrintWatch& operator=(const PrintWatch&) = delete;

  int shown = 0;
  int asked = 0;

 private:
  static gboolean Mapped(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
    auto* watch = static_cast<PrintWatch*>(self);
    GObject* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
    if (!GTK_IS_PRINT_UNIX_DIALOG(widget)) return TRUE;
    ++watch->shown;
    if (watch->cancel_ && gtk_window_get_modal(GTK_WINDOW(widget)))
      g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer dialog) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
      }, g_object_ref(widget), g_object_unref);
    return TRUE;
  }
  static gboolean Asked(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
    ++static_cast<PrintWatch*>(self)->asked;
    return TRUE;
  }
  bool cancel_;
  guint map_, print_;
  gulong map_hook_, print_hook_;
};

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only GTK's printer to a file: the test machine has no system bus,
    // which the printers of the print service are found over, and GTK
    // warns of that.
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
    server.TitledPage("/home", "首页");
    server.TitledPage("/next", "下一页");
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "首页 - Tarvenna"); })) << window.Caption();
  }
  void TearDown() override {
    EXPECT_TRUE(testing::CloseAll());
    EXPECT_TRUE(testing::PrintDialogs().empty()) << "a print dialog outlived its window";
  }

  void Open(const std::string& body) {
    server.Page("/print", Page("打印", body));
    window.WebBrowser1().Navigate(server.Url("/print"));
    ASSERT_TRUE(RunUntil([&] { return Shows(window, "打印 - Tarvenna"); }));
  }
  void Click() { testing::ClickAt(testing::OnScreen(window.WebBrowser1().Widget())); }
  bool PageSays(const std::string& title) {
    return RunUntil([&] { return window.WebBrowser1().LocationName() == title; });
  }

  testing::HttpServer server;
  engine::WebKitEngine engine{engine::EngineSettings{server.Url("/home")}};
  BrowserWindow& window = BrowserWindow::Create(engine);
};

// print() again and again from a script of the page's own, with no click:
// WebKit asks each time, no dialog comes.
TEST_F(Printing, AScriptWithoutAClickOpensNoDialog) {
  PrintWatch watch;
  // After the page has loaded: a page still loading that calls print()
  // only asks to print once it has loaded, however often it calls. Its new
  // title may then come before the window names the page as loaded.
  server.Page("/print", Page("打印", "<script>addEventListener('load', () => setTimeout(() => {"
                                     " for (let i = 0; i < 20; ++i) print(); document.title = '打完'; }, 0));"
                                     "</script>"));
  window.WebBrowser1().Navigate(server.Url("/print"));
  ASSERT_TRUE(PageSays("打完"));
  EXPECT_EQ(watch.asked, 20);
  EXPECT_EQ(watch.shown, 0);
  EXPECT_TRUE(testing::PrintDialogs().empty());
}

// A click that prints five times opens one dialog, which leaves every
// window usable and closes with its window; each further click may open
// one more.
TEST_F(Printing, AClickOpensOneDialogThatHoldsNoWindow) {
  PrintWatch watch;
  Open("<div onclick=\"for (let i = 0; i < 5; ++i) print(); document.title = '点了' + (++clicks)\" style='" +
       std::string(kCover) + "'>打印</div><script>let clicks = 0;</script>");
  Click();
  ASSERT_TRUE(PageSays("点了1"));
  ASSERT_TRUE(RunUntil([] { return !testing::PrintDialogs().empty(); })) << "no print dialog after a click";
  EXPECT_EQ(watch.asked, 5);
  EXPECT_EQ(watch.shown, 1);
  ASSERT_EQ(testing::PrintDialogs().size(), 1u);
  GtkWidget* dialog = testing::PrintDialogs().front();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), testing::GtkWindowOf(window));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  testing::Screenshot("print-dialog");

  // Another window goes its way meanwhile.
  BrowserWindow& other = BrowserWindow::Create(engine);
  other.Show();
  EXPECT_TRUE(RunUntil([&] { return Shows(other, "首页 - Tarvenna"); }));
  other.WebBrowser1().Navigate(server.Url("/next"));
  EXPECT_TRUE(RunUntil([&] { return Shows(other, "下一页 - Tarvenna"); }));
  other.Close();

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return testing::PrintDialogs().empty(); }));
  EXPECT_EQ(watch.shown, 1);

  // The next click, the next dialog; closing the window closes it too.
  gtk_window_present(testing::GtkWindowOf(window));
  ASSERT_TRUE(RunUntil([&] { return testing::IsActive(window); }));
  Click();
  ASSERT_TRUE(PageSays("点了2"));
  EXPECT_TRUE(RunUntil([] { return testing::PrintDialogs().size() == 1; }));
  EXPECT_EQ(watch.shown, 2);
  window.Close();
  EXPECT_TRUE(RunUntil([] { return testing::BrowserWindows().empty() && testing::PrintDialogs().empty(); }));
}

// Print in the dialog prints the page, here into a file.
TEST_F(Printing, PrintInTheDialogPrintsThePage) {
  PrintWatch watch(false);
  // Something to print under the cover, which being fixed takes no room.
  // Something to print under the cover, which being fixed takes no room.
  Open("<p>要打印的内容</p><div onclick='print()' style='" + std::string(kCover) + "'>打印这一页</div>");
  Click();
  ASSERT_TRUE(RunUntil([] { return testing::PrintDialogs().size() == 1; }));
  auto* dialog = GTK_PRINT_UNIX_DIALOG(testing::PrintDialogs().front());

  // GTK's printer that writes a file, as the user would pick it.
  GtkPrinter* to_file = nullptr;
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer found) -> gboolean {
        if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
        *static_cast<GtkPrinter**>(found) = GTK_PRINTER(g_object_ref(printer));
        return TRUE;
      },
      &to_file, nullptr, TRUE);
  ASSERT_NE(to_file, nullptr) << "GTK has no printer that writes a file";
  const fs::path target = fs::temp_directory_path() / ("tarvenna-print-" + std::to_string(getpid()) + ".pdf");
  fs::remove(target);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, gtk_printer_get_name(to_file));
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  char* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  gtk_print_unix_dialog_set_settings(dialog, settings);
  g_object_unref(settings);
  const std::string name = gtk_printer_get_name(to_file);
  g_object_unref(to_file);
  ASSERT_TRUE(RunUntil([&] {
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(dialog);
    return selected && gtk_printer_get_name(selected) == name;
  }));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  EXPECT_TRUE(RunUntil([] { return testing::PrintDialogs().empty(); }));
  // A whole PDF document, from its header to its end.
  EXPECT_TRUE(RunUntil([&] {
    std::ifstream in(target, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pdf.rfind("%PDF-", 0) == 0 && pdf.find("%%EOF", pdf.size() > 64 ? pdf.size() - 64 : 0) != std::string::npos;
  }, 30s)) << "nothing printed to " << target;
  fs::remove(target);
}

}  // namespace
}  // namespace tarvenna
