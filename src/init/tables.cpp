// tables.cpp: the trigonometric tables. (stub: being written)
#include "init/tables.h"

int32_t* sinTable = nullptr;
int32_t* viewCorrection = nullptr;
int32_t* tanTable = nullptr;
int32_t* cotTable = nullptr;
int32_t* xDistTable = nullptr;
int32_t* yDistTable = nullptr;
int32_t* xStepTable = nullptr;
int32_t* yStepTable = nullptr;
int32_t stepX = 0;
int32_t stepY = 0;

int16_t LoadTables() {
    return 1;
}
void SetDirection(int16_t) {}
void ResetTables() {}
