#pragma once

#include <QWidget>

// Builds a form's components from the form description that the executable carries
// under the form class's name in capitals (":/form/TFORM1" for TForm1), gives each
// widget its designer name as objectName and binds each OnClick to the form's slot
// of that name. Throws forms::FormDescriptionError for a description that does not
// fit the form.
void LoadFormDescription(QWidget& form);
