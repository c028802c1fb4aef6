zun v2;
#N vpatcher 10 59 410 359;
#P newex 30 40 50 196617 nosuchthing;
#P connect 0 0 5 0;
