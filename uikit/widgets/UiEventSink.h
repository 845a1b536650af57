#pragma once
// What a widget reports to: the owner view's event operation. UI_VW implements it; widgets know
// nothing else of views, so the widget library sits below the view library.
class UiEventSink {
  public:
    // Widget events (UI_EVT_*); returns 1 when handled.
    virtual int OnEvent(int widgetId, int event, void* param) = 0;

  protected:
    ~UiEventSink() = default;
};
