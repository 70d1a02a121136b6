// The start-up question on Windows: the system's own yes/no message box.
#include "app/question.h"

#include <windows.h>

bool askFullScreen()
{
    return MessageBoxA(nullptr, questionText, questionCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
