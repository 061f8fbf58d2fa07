/*
 * Lets tests look at open browser windows, reach WebKit's view inside them and run scripts in a
 * page. Windows and dialogs are looked up in GTK's toplevel list on each call, so the results show
 * what is open at that moment. Closing and script answers are waited for with RunUntil under a
 * deadline.
 */
#include "tests/support/browsing.h"

#include <memory>
#include <stdexcept>

#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include "engine/webkit_component.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing {

std::vector<window::BrowserWindow*> BrowserWindows() {
  std::vector<window::BrowserWindow*> windows;
  GList* tops = gtk_window_list_toplevels();
  for (GList* top = tops; top; top = top->next)
    if (auto* window = dynamic_cast<window::BrowserWindow*>(toolkit::TopWindow::Of(GTK_WIDGET(top->data))))
      windows.push_back(window);
  g_list_free(tops);
  return windows;
}

bool Shows(window::BrowserWindow& window, const std::string& caption) {
  // A title can arrive while the page is still loading, so the caption alone would not prove that
  // the load has ended.
  return window.StatusBar1().Text() == "下载完成" && window.Caption() == caption;
}

bool CloseAll(std::chrono::milliseconds deadline) {
  // The loop walks a separate vector, so windows leaving GTK's list don't disturb it; the wait
  // below asks for a fresh list instead of touching the old pointers.
  for (window::BrowserWindow* window : BrowserWindows()) window->Close();  // each frees itself
  return RunUntil([] { return BrowserWindows().empty(); }, deadline);
}

WebKitWebView* ViewOf(window::BrowserWindow& window) {
  auto* component = dynamic_cast<engine::WebKitComponent*>(&window.WebBrowser1());
  if (!component) throw std::logic_error("the window's component is not WebKit's");
  return component->View();
}

GtkWidget* PageView(window::BrowserWindow& window) { return GTK_WIDGET(ViewOf(window)); }

std::vector<GtkWidget*> PrintDialogs() {
  std::vector<GtkWidget*> found;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found.push_back(GTK_WIDGET(w->data));
  g_list_free(windows);
  return found;
}

GtkWidget* OverPage(window::BrowserWindow& window, const char* name) {
  GtkWidget* found = nullptr;
  GtkWidget* page = gtk_widget_get_parent(PageView(window));
  if (!GTK_IS_CONTAINER(page)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(page));
  for (GList* c = children; c; c = c->next)
    if (std::string(gtk_widget_get_name(GTK_WIDGET(c->data))) == name) found = GTK_WIDGET(c->data);
  g_list_free(children);
  return found;
}

namespace {

// Set done with no text means the script failed; Evaluate returns the same empty optional for that
// as for a missed deadline.
struct Answer {
  bool done = false;
  std::optional<std::string> text;
};

void Answered(GObject* source, GAsyncResult* result, gpointer data) {
  // The answer outlives a test that gave up waiting for it.
  std::shared_ptr<Answer> answer(std::move(*static_cast<std::shared_ptr<Answer>*>(data)));
  // Frees just the heap-held pointer made in Evaluate; the local one keeps the Answer alive to the
  // end.
  delete static_cast<std::shared_ptr<Answer>*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    char* text = jsc_value_to_string(value);
    answer->text = text;
    g_free(text);
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  answer->done = true;
}

}  // namespace

std::optional<std::string> Evaluate(WebKitWebView* view, const std::string& script,
                                    std::chrono::milliseconds deadline) {
  auto answer = std::make_shared<Answer>();
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, Answered,
                                      new std::shared_ptr<Answer>(answer));
  RunUntil([&] { return answer->done; }, deadline);
  return answer->text;
}

::testing::AssertionResult SaysOnlyChinese(std::string text, const std::string& address) {
  for (const std::string& name : {address, std::string("Tarvenna")})
    for (std::size_t at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name))
      text.erase(at, name.size());
  // Going byte by byte is enough, since the bytes of a Chinese character in UTF-8 are all above
  // ASCII.
  for (char c : text)
    if (g_ascii_isalpha(c)) return ::testing::AssertionFailure() << "the page says, besides the address: " << text;
  if (text.find("你") != std::string::npos) return ::testing::AssertionFailure() << "the page says 你: " << text;
  return ::testing::AssertionSuccess();
}

}  // namespace tarvenna::testing
