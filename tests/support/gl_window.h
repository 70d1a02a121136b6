// The toolkit window whose context the in-process tests draw in.
#pragma once

void createGlWindow();
