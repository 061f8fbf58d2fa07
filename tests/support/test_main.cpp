// Every test runs on a real display with GTK ready, and a GLib warning or
// critical fails it: WebKit and GTK report many of their refusals only so.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "base/failure.h"

namespace {

GLogWriterOutput FailOnWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
      if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
        domain = static_cast<const char*>(fields[i].value);
      if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
        message = static_cast<const char*>(fields[i].value);
    }
    ADD_FAILURE() << "GLib " << (level & G_LOG_LEVEL_WARNING ? "warning" : "critical") << " from "
                  << (domain.empty() ? "?" : domain) << ": " << message;
  }
  return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display. GoogleTest has taken its own flags
  // out of argv by now, so ask it.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  g_log_set_writer_func(FailOnWarnings, nullptr, nullptr);
  gtk_init(&argc, &argv);
  // A failure that reaches the report without a recorder fails the test.
  tarvenna::base::SetFailureReport([](std::exception_ptr failure) {
    ADD_FAILURE() << "failure reached the error report: " << tarvenna::base::FailureText(failure);
  });
  return RUN_ALL_TESTS();
}
