#pragma once

#include "forms/dispatch.h"
#include "forms/form1_handlers.h"
#include "forms/form1_layout.h"

#include <QByteArray>
#include <QWidget>

#include <string_view>

// Gives the form the widgets its layout places, each with its designer name as
// objectName, and binds each button to the handler it names, run through `dispatch`.
void BuildForm(QWidget& form, const forms::FormLayout& layout, const forms::Handlers& handlers,
               const forms::Dispatch& dispatch);
