// The platform tests' own resources: a form dialog (102), a small box (100), two icons (128,
// 136) and an accelerator table (129), registered by the test main.
#pragma once

void RegisterTestResources();
