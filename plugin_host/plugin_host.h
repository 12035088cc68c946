// Public interface of the plug-in host: the one header the layers above (app/) include.
#pragma once
#include "plugin_host/plugin.h"          // the plug-in list and installPluginLoader
#include "plugin_host/plugin_exports.h"  // the functions plug-in libraries call
