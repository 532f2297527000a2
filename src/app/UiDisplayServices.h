// The display settings the menu movies read and change: the display-mode lists of the render
// core and the graphics settings record the settings file is written from.
#pragma once

class IOrv7UIDisplayServices;

IOrv7UIDisplayServices& GetUiDisplayServices();
// Hands them to the menu basis controller.
void InstallUiDisplayServices();
