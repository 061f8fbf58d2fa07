#pragma once
// A style sheet of the engine's own for what it shows over pages and
// beside them, read once and kept for the process. Each widget that draws
// with it gets it as its own provider, so neither the page nor the
// window's controls are touched by it.

typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

class StyleSheet {
 public:
  explicit StyleSheet(const char* css);
  StyleSheet(const StyleSheet&) = delete;
  StyleSheet& operator=(const StyleSheet&) = delete;

  void ApplyTo(GtkWidget* widget) const;

 private:
  GtkCssProvider* provider_;
};

}  // namespace tarvenna::toolkit
