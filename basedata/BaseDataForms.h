#pragma once

// Plugs the base-data windows and editors into the core by their class names: the ribbon opens
// the lists, the lookups' "新增" the editors.
void RegisterBaseDataForms();
