#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

namespace ui::qt::testing {

// Acts on a modal widget from inside the modal loop the code under test is
// about to enter: once a widget of type T is the application's modal widget and
// has been activated, act runs on it. act must answer or close it, or the loop
// never ends.
void when_modal_widget(std::function<bool(QWidget*)> is_target, std::function<void(QWidget*)> act);

template <class T>
void when_modal(std::function<void(T*)> act) {
  when_modal_widget([](QWidget* widget) { return qobject_cast<T*>(widget) != nullptr; },
                    [act = std::move(act)](QWidget* widget) { act(qobject_cast<T*>(widget)); });
}

// Closes a message box that is modal by the time the event loop next runs, and
// counts it; nothing happens when there is none.
void close_message_box_if_any(int* closed);

// Runs the event loop until the condition holds, for a bounded number of rounds.
bool process_events_until(const std::function<bool()>& condition);

}  // namespace ui::qt::testing
