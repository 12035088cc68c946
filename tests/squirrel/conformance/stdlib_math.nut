// The math library.
function show(x) { print(x + "\n"); }
show(abs(-5) + " " + abs(5) + " " + abs(-2147483647) + " " + typeof abs(-2.5));
show(fabs(-2.5) + " " + typeof fabs(3));
show(sqrt(16) + " " + sqrt(2) + " " + pow(2, 10) + " " + pow(2, 0.5));
show(floor(2.7) + " " + floor(-2.2) + " " + ceil(2.1) + " " + ceil(-2.9));
show(exp(0) + " " + log(1) + " " + log10(1000));
show(sin(0) + " " + cos(0) + " " + tan(0) + " " + asin(1) + " " + acos(1) + " " + atan(1) + " " + atan2(1, 1));
show(PI + " " + typeof RAND_MAX);
srand(7);
local first = [rand(), rand(), rand()];
srand(7);
local again = [rand(), rand(), rand()];
show(first[0] == again[0] && first[2] == again[2]);
local inrange = true;
for (local i = 0; i < 1000; i++) { local r = rand(); if (r < 0 || r > RAND_MAX) inrange = false; }
show(inrange);
try { sqrt("x"); } catch (e) { show(e); }
show(typeof sqrt(-1) + " " + (sqrt(-1) != sqrt(-1)));
