#pragma once

// Once at program start: dial tables, the adapter question, buffers, colours, font.
void GraphicsStartup();
void SelectAdapter();
