// The demo's Squirrel side, packed into arc0.dat: it prints a line when the start script
// loads it and gives the start script a greeting through funcSqu.
print("Squirrel: demo.nut is running; " + split("sprites,sound,settings", ",").len() + " parts of the demo are set up.\n");

function greeting(name, runs) {
  return "Squirrel greets " + name + " on run " + runs.tointeger() + ".";
}
