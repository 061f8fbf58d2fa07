#include "engine/webkit_engine.h"

#include <algorithm>

#include <webkit2/webkit2.h>

#include "engine/downloads.h"
#include "engine/home_page.h"
#include "engine/webkit_component.h"

namespace tarvenna::engine {

EngineSettings DefaultEngineSettings() { return EngineSettings{kHomeAddress}; }

// Ephemeral: the browser keeps no cookies, storage or cache on disk, and
// each process is independent of every other. Web content runs in WebKit's
// sandbox.
WebKitEngine::WebKitEngine(EngineSettings settings)
    : settings_(std::move(settings)), context_(webkit_web_context_new_ephemeral()) {
  webkit_web_context_set_sandbox_enabled(context_, TRUE);
  RegisterHomeScheme(context_);
  AskWhereToSave(context_);
}

WebKitEngine::~WebKitEngine() { g_object_unref(context_); }

std::unique_ptr<BrowserComponent> WebKitEngine::CreateComponent() {
  auto component = std::make_unique<WebKitComponent>(*this, scope_ ? scope_->asking_ : nullptr);
  if (scope_) scope_->born_.push_back(component.get());
  return component;
}

void WebKitEngine::Forget(WebKitComponent* component) {
  for (NewWindowScope* scope = scope_; scope; scope = scope->outer_) {
    auto& born = scope->born_;
    born.erase(std::remove(born.begin(), born.end(), component), born.end());
  }
}

WebKitEngine::NewWindowScope::NewWindowScope(WebKitEngine& engine, WebKitWebView* asking)
    : engine_(engine), asking_(asking), outer_(engine.scope_) {
  engine_.scope_ = this;
}

// A window that was made but never handed over still gets its home page.
WebKitEngine::NewWindowScope::~NewWindowScope() {
  engine_.scope_ = outer_;
  for (WebKitComponent* born : born_) born->EndHandover(false);
}

}  // namespace tarvenna::engine
