#include "engine/page/find_bar.h"

#include <algorithm>
#include <deque>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/page/messages.h"
#include "toolkit/style_sheet.h"
#include "base/attached.h"
#include "engine/page/page_host.h"
#include "toolkit/own_window.h"
#include "toolkit/simplified_chinese.h"


namespace tarvenna::engine::page {
namespace {

// Matches highlighted and counted at most: a page full of one word is
// searched in a bounded time.
constexpr guint kMostMatches = 1000;
constexpr int kMargin = 8;  // pixels between the field and the edges of what is seen
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

constexpr const char* kSheet = R"css(
.tarvenna-find-bar {
  background-color: @theme_bg_color; border: 1px solid @borders; border-radius: 3px; padding: 4px 6px;
}
.tarvenna-find-bar label { padding: 0 2px; }
)css";

// What WebKit is asked to do, each answered by one found-text or
// failed-to-find-text, in the order asked.
enum class Step { kFirst, kNext, kPrevious };

struct FindBar {
  GtkOverlay* page = nullptr;  // while it is there
  GtkWidget* bar = nullptr;    // made at the first Ctrl+F; the page holds it
  GtkWidget* entry = nullptr;
  GtkWidget* count = nullptr;

  std::string searched;  // what the page is searched for; empty: nothing
  std::deque<Step> steps;
  unsigned counts_owed = 0;  // counts asked for and not yet answered
  bool counted = false;
  bool failed = false;
  bool over_most = false;
  guint index = 0;    // the selected match, from 1; 0 for none
  guint matches = 0;  // how many there are
  // Ctrl+F has selected the field's text and the user has not touched the
  // field since: what is typed next replaces the text.
  bool whole_chosen = false;

  ~FindBar() {
    if (page) g_object_remove_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  }
};

FindBar& Of(gpointer view) { return base::Attached<FindBar>::To(view); }

WebKitFindController* Finder(gpointer view) { return webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view)); }

const toolkit::StyleSheet& Sheet() {
  static const toolkit::StyleSheet sheet(kSheet);
  return sheet;
}

void Forget(FindBar& find) {
  find.searched.clear();
  find.counted = find.failed = find.over_most = false;
  find.index = find.matches = 0;
}

void ShowCount(FindBar& find) {
  if (!find.bar) return;
  std::string text;
  const bool nothing = !find.searched.empty() && (find.failed || (find.counted && find.matches == 0 && !find.over_most));
  if (find.searched.empty()) {
  } else if (nothing) {
    text = messages::kFindNothing;
  } else if (find.over_most) {
    text = messages::kFindOverBefore + std::to_string(kMostMatches) + messages::kFindOverAfter;
  } else if (find.counted) {
    text = std::to_string(find.index) + "/" + std::to_string(find.matches);
  }
  gtk_label_set_text(GTK_LABEL(find.count), text.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(find.entry);
  if (nothing) gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  else gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
}

std::string EntryText(const FindBar& find) { return gtk_entry_get_text(GTK_ENTRY(find.entry)); }

// Searches the page afresh for what the field holds: the first match is
// selected, all of them highlighted and counted.
void Search(gpointer view) {
  FindBar& find = Of(view);
  Forget(find);
  find.searched = EntryText(find);
  if (find.searched.empty()) {
    webkit_find_controller_search_finish(Finder(view));
  } else {
    find.steps.push_back(Step::kFirst);
    ++find.counts_owed;
    webkit_find_controller_search(Finder(view), find.searched.c_str(), kOptions, kMostMatches);
    webkit_find_controller_count_matches(Finder(view), find.searched.c_str(), kOptions, kMostMatches);
  }
  ShowCount(find);
}

void Go(gpointer view, bool forward) {
  FindBar& find = Of(view);
  if (EntryText(find) != find.searched) return Search(view);
  if (find.searched.empty()) return;
  find.steps.push_back(forward ? Step::kNext : Step::kPrevious);
  if (forward) webkit_find_controller_search_next(Finder(view));
  else webkit_find_controller_search_previous(Finder(view));
}

void Close(gpointer view) {
  FindBar& find = Of(view);
  if (!find.bar || !gtk_widget_get_visible(find.bar)) return;
  // The page first: the field losing the focus as it goes would move the
  // focus on, and into the page at its first element.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_widget_hide(find.bar);
  find.whole_chosen = false;
  webkit_find_controller_search_finish(Finder(view));
  Forget(find);
  ShowCount(find);
}

// WebKit's answers. It tells how many matches there are, never which one
// is selected: that follows from the steps taken since the first.
void FoundText(WebKitFindController*, guint, gpointer view) {
  FindBar& find = Of(view);
  if (find.steps.empty()) return;
  const Step step = find.steps.front();
  find.steps.pop_front();
  if (find.searched.empty()) return;
  find.failed = false;
  const guint last = find.counted && !find.over_most ? find.matches : 0;
  switch (step) {
    case Step::kFirst: find.index = 1; break;
    case Step::kNext: find.index = last && find.index >= last ? 1 : find.index + 1; break;
    case Step::kPrevious: find.index = find.index > 1 ? find.index - 1 : (last ? last : 1); break;
  }
  ShowCount(find);
}

void FailedToFind(WebKitFindController*, gpointer view) {
  FindBar& find = Of(view);
  if (find.steps.empty()) return;
  find.steps.pop_front();
  if (find.searched.empty()) return;
  find.failed = true;
  find.index = 0;
  ShowCount(find);
}

void CountedMatches(WebKitFindController*, guint count, gpointer view) {
  FindBar& find = Of(view);
  if (find.counts_owed == 0) return;
  // Only the count of what is searched for now.
  if (--find.counts_owed > 0 || find.searched.empty()) return;
  find.counted = true;
  find.over_most = count > kMostMatches;
  find.matches = find.over_most ? 0 : count;
  if (!find.over_most && find.index > find.matches) find.index = find.matches;
  if (find.matches > 0 && find.index == 0 && !find.failed) find.index = 1;
  ShowCount(find);
}

// A new page, or a new web process after one that ended: what was found
// is gone with the old one, and so are its answers still owed. The field
// stays, and its next Enter searches the new page.
void PageGone(gpointer view) {
  FindBar& find = Of(view);
  Forget(find);
  find.steps.clear();
  find.counts_owed = 0;
  ShowCount(find);
}

void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer view) {
  if (event == WEBKIT_LOAD_COMMITTED) PageGone(view);
}

void ProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer view) { PageGone(view); }

// Over the top right corner of what the user sees of the page: on a small
// screen the page's own right edge lies outside the window.
GdkRectangle Place(GtkWidget* page, GtkWidget* bar) {
  GtkRequisition minimum, natural;
  gtk_widget_get_preferred_size(bar, &minimum, &natural);
  PageHost* host = PageHost::Of(GTK_OVERLAY(page));
  toolkit::Rect seen = host ? host->Visible().seen : toolkit::Rect{};
  if (seen.width <= 0) seen = toolkit::Rect{0, 0, gtk_widget_get_allocated_width(page), 0};
  GdkRectangle place{0, 0, natural.width, natural.height};
  place.x = std::max(seen.x, seen.x + seen.width - natural.width - kMargin);
  place.y = seen.y + kMargin;
  return place;
}

gboolean ChildPosition(GtkOverlay* page, GtkWidget* widget, GdkRectangle* allocation, gpointer view) {
  FindBar& find = Of(view);
  if (widget != find.bar) return FALSE;
  *allocation = Place(GTK_WIDGET(page), widget);
  return TRUE;
}


// GTK shows an entry's hint only while the entry does not have the focus,
// and the field has it from the moment it opens: the hint is drawn the
// same way while nothing is typed (or being composed in an input method).
gboolean DrawHint(GtkWidget* entry, cairo_t* cr, gpointer) {
  static const GQuark composing = g_quark_from_static_string("tarvenna-find-composing");
  if (!gtk_widget_has_focus(entry) || gtk_entry_get_text_length(GTK_ENTRY(entry)) > 0 ||
      g_object_get_qdata(G_OBJECT(entry), composing))
    return FALSE;
  PangoLayout* hint = gtk_widget_create_pango_layout(entry, gtk_entry_get_placeholder_text(GTK_ENTRY(entry)));
  toolkit::MarkSimplifiedChinese(hint);
  int x = 0, y = 0;
  gtk_entry_get_layout_offsets(GTK_ENTRY(entry), &x, &y);
  GtkStyleContext* style = gtk_widget_get_style_context(entry);
  GdkRGBA color;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &color);
  color.alpha *= 0.5;
  gdk_cairo_set_source_rgba(cr, &color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, hint);
  g_object_unref(hint);
  return FALSE;
}

void PreeditChanged(GtkEntry* entry, char* preedit, gpointer) {
  static const GQuark composing = g_quark_from_static_string("tarvenna-find-composing");
  g_object_set_qdata(G_OBJECT(entry), composing, GINT_TO_POINTER(preedit && *preedit));
}

void SearchChanged(GtkSearchEntry*, gpointer view) {
  base::FromC([&] {
    if (EntryText(Of(view)) != Of(view).searched) Search(view);
  });
}

void Activated(GtkEntry*, gpointer view) {
  base::FromC([&] {
    GdkModifierType state{};
    Go(view, !(gtk_get_current_event_state(&state) && (state & GDK_SHIFT_MASK)));
  });
}

void NextMatch(GtkSearchEntry*, gpointer view) {
  base::FromC([&] { Go(view, true); });
}

void PreviousMatch(GtkSearchEntry*, gpointer view) {
  base::FromC([&] { Go(view, false); });
}

void StopSearch(GtkSearchEntry*, gpointer view) { Close(view); }

void ChooseWholeText(FindBar& find) {
  gtk_editable_select_region(GTK_EDITABLE(find.entry), 0, -1);
  find.whole_chosen = true;
}

// A match the page selects becomes X's selection, and GTK takes a field's
// selection away when another takes X's: the search that Ctrl+F starts
// would undo Ctrl+F's choice of the text. Taken by this program (the page),
// the selection goes back to the field until the user touches it; taken by
// another program, it stays there.
gboolean ChooseAgain(gpointer view) {
  FindBar& find = Of(view);
  if (find.entry && find.whole_chosen && gtk_widget_has_focus(find.entry) &&
      !gtk_editable_get_selection_bounds(GTK_EDITABLE(find.entry), nullptr, nullptr) &&
      gdk_selection_owner_get_for_display(gtk_widget_get_display(find.entry), GDK_SELECTION_PRIMARY))
    ChooseWholeText(find);
  return G_SOURCE_REMOVE;
}

// Once GTK is done taking the selection away: not from inside its change
// of X's selection.
void SelectionMoved(GtkEditable* entry, GParamSpec*, gpointer view) {
  if (!Of(view).whole_chosen || gtk_entry_get_text_length(GTK_ENTRY(entry)) == 0 ||
      gtk_editable_get_selection_bounds(entry, nullptr, nullptr))
    return;
  g_idle_add_full(G_PRIORITY_HIGH, ChooseAgain, g_object_ref(view), g_object_unref);
}

// The user's own keys and clicks in the field end Ctrl+F's choice; a
// modifier alone (Shift for a capital) does not.
gboolean EntryTouched(GtkWidget*, GdkEvent* event, gpointer view) {
  if (event->type != GDK_KEY_PRESS || !event->key.is_modifier) Of(view).whole_chosen = false;
  return FALSE;
}

bool IsCtrlF(const GdkEventKey* event) {
  const guint mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  return mods == GDK_CONTROL_MASK && gdk_keyval_to_lower(event->keyval) == GDK_KEY_f;
}

// Keys the field itself leaves alone: Shift+Enter, and Ctrl+F once more,
// which selects what it holds.
gboolean EntryKeyPress(GtkWidget*, GdkEventKey* event, gpointer view) {
  gboolean handled = FALSE;
  base::FromC([&] {
    FindBar& find = Of(view);
    const guint mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                       event->keyval == GDK_KEY_ISO_Enter;
    if (enter && mods == GDK_SHIFT_MASK) {
      Go(view, false);
      handled = TRUE;
    } else if (IsCtrlF(event)) {
      ChooseWholeText(find);
      handled = TRUE;
    }
  });
  return handled;
}

void BarGone(GtkWidget*, gpointer view) {
  FindBar& find = Of(view);
  find.bar = find.entry = find.count = nullptr;
}

template <typename Callback>
void Connect(gpointer instance, const char* signal, Callback callback, gpointer view,
             GConnectFlags flags = G_CONNECT_DEFAULT) {
  // Tied to the view: it goes when the view goes.
  g_signal_connect_object(instance, signal, G_CALLBACK(callback), view, flags);
}

void Make(gpointer view) {
  FindBar& find = Of(view);
  find.entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(find.entry), messages::kFindInPage);
  gtk_entry_set_width_chars(GTK_ENTRY(find.entry), 20);
  toolkit::MarkSimplifiedChinese(GTK_ENTRY(find.entry));
  atk_object_set_name(gtk_widget_get_accessible(find.entry), messages::kFindInPage);
  find.count = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(find.count), 7);
  gtk_label_set_xalign(GTK_LABEL(find.count), 1.0f);
  toolkit::MarkSimplifiedChinese(GTK_LABEL(find.count));
  find.bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_add(GTK_CONTAINER(find.bar), find.entry);
  gtk_container_add(GTK_CONTAINER(find.bar), find.count);
  for (GtkWidget* widget : {find.bar, find.count}) Sheet().ApplyTo(widget);
  gtk_style_context_add_class(gtk_widget_get_style_context(find.bar), "tarvenna-find-bar");
  gtk_widget_show(find.entry);
  gtk_widget_show(find.count);
  // The window's show_all() does not open it.
  gtk_widget_set_no_show_all(find.bar, TRUE);

  Connect(find.entry, "search-changed", SearchChanged, view);
  Connect(find.entry, "activate", Activated, view);
  Connect(find.entry, "next-match", NextMatch, view);
  Connect(find.entry, "previous-match", PreviousMatch, view);
  Connect(find.entry, "stop-search", StopSearch, view);
  Connect(find.entry, "key-press-event", EntryKeyPress, view, G_CONNECT_AFTER);
  Connect(find.entry, "key-press-event", EntryTouched, view);
  Connect(find.entry, "button-press-event", EntryTouched, view);
  Connect(find.entry, "notify::selection-bound", SelectionMoved, view);
  g_signal_connect_after(find.entry, "draw", G_CALLBACK(DrawHint), nullptr);
  g_signal_connect(find.entry, "preedit-changed", G_CALLBACK(PreeditChanged), nullptr);
  // The field is drawn in a window of its own over the page's (its cursor
  // blinks): on X one of the X server's, as the status line's.
  toolkit::KeepOwnXWindow(find.bar);
  Connect(find.bar, "destroy", BarGone, view);
  gtk_overlay_add_overlay(find.page, find.bar);
}

void Open(gpointer view) {
  FindBar& find = Of(view);
  if (!find.page) return;
  if (!find.bar) Make(view);
  gtk_widget_show(find.bar);
  gtk_widget_grab_focus(find.entry);
  ChooseWholeText(find);
  if (EntryText(find) != find.searched) Search(view);
}

// After the page: a Ctrl+F the page keeps (prevents its default) does not
// come back here.
gboolean ViewKeyPress(GtkWidget* view, GdkEventKey* event, gpointer) {
  if (!IsCtrlF(event)) return FALSE;
  base::FromC([&] { Open(view); });
  return TRUE;
}

}  // namespace

void AddFindBar(PageHost& host) {
  WebKitWebView* view = host.View();
  GtkOverlay* page = host.Overlay();
  FindBar* find = &Of(view);
  find->page = page;
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&find->page));
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(ViewKeyPress), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), view);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessTerminated), view);
  WebKitFindController* finder = Finder(view);
  g_signal_connect(finder, "found-text", G_CALLBACK(FoundText), view);
  g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(FailedToFind), view);
  g_signal_connect(finder, "counted-matches", G_CALLBACK(CountedMatches), view);
  Connect(page, "get-child-position", ChildPosition, view);
}

}  // namespace tarvenna::engine::page
