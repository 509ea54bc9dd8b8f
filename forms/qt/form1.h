#pragma once

#include "forms/dispatch.h"

#include <QWidget>

// The main window, built from its form description. Each button runs the handler its
// OnClick names through `dispatch`, which the application that creates the window
// hands in.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(const forms::Dispatch& dispatch);
};

// The one instance, created by the application at start-up.
extern TForm1* Form1;
